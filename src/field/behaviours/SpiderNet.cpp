/*
 * Sets the net sprite's height to the gap between its node and the spider, starting from zero at
 * each enable.
 */
#include "src/field/behaviours/SpiderNet.h"

#include "engine/core/Node.h"
#include "engine/render/SpriteRenderer.h"

void SpiderNet::Fields(engine::FieldVisitor& f) { f("net", net); }

void SpiderNet::OnEnable() {
  if (net) net->size.y = 0;
}

void SpiderNet::LateUpdate() {
  const engine::Node* spider = sprider.Get();
  if (!net || !spider) return;
  const engine::Node* line = net->GetNode();
  const float top = line->Position().y, bottom = spider->Position().y;
  const float scale = line->LossyScale().y;
  // The size is in local units: a gap of 3 at world scale 0.5 needs 6. A spider above the anchor
  // gives 0.
  net->size.y = (top < bottom || scale == 0) ? 0 : (top - bottom) / scale;
}
