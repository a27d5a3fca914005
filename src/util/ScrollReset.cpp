/*
 * Halts the authored scroll view, or failing that the object's own, before moving it to the top;
 * with neither, nothing happens.
 */
#include "src/util/ScrollReset.h"

#include "engine/ui/ScrollView.h"

void ScrollReset::Fields(engine::FieldVisitor& f) {
  f("scroll", scroll);
}

void ScrollReset::Work() {
  engine::ScrollView* s = scroll ? scroll : GetComponent<engine::ScrollView>();
  if (!s) return;
  s->StopMovement();
  s->SetVerticalNormalizedPosition(1);
}
