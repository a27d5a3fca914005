#pragma once
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

// One grade a combo chain climbs through (assets/data/combo_grades.json, in climbing order). A
// grade is entered from the grade shown as `from` when, after a strike, the combo is above
// `threshold`; the last one, the full combo, only while the chain has not been full yet.
class ComboGrade : public engine::Asset {
 public:
  std::string lv;     // the letter shown
  std::string from;   // the letter of the grade it is entered from ("" for no combo)
  float threshold = 0;
  float begin = 0;    // combo value where the grade starts (comboBegin)
  float need = 0;     // combo points to the next grade (comboNeedNum); 0 when full
  float multiplier = 1;
  float window = 0;   // seconds, plus the bought combo time
  engine::Color color1, color2;
  bool keepColor2 = false;  // the second colour stays as the grade before left it
  int timedBonus = 0;       // seconds added in Timed mode
  bool full = false;

  void Fields(engine::FieldVisitor& f) override {
    f("lv", lv);
    f("from", from);
    f("threshold", threshold);
    f("begin", begin);
    f("need", need);
    f("multiplier", multiplier);
    f("window", window);
    f("color1", color1);
    f("color2", color2);
    f("keepColor2", keepColor2);
    f("timedBonus", timedBonus);
    f("full", full);
  }
  // Where the running grade stands among `letters` (the loaded grades' letters, climbing): 0
  // without a combo, 1 for the first grade; the full combo, which keeps the letter of the grade
  // below it, is the last.
  static int IndexOf(const std::vector<std::string>& letters, const std::string& lv, bool full) {
    if (lv.empty()) return 0;
    if (full) return int(letters.size());
    for (size_t i = 0; i < letters.size(); ++i)
      if (letters[i] == lv) return int(i) + 1;
    return 0;
  }

  engine::AssetProblem Check() const override {
    if (lv.empty()) return {"lv", "a grade needs the letter it shows"};
    if (multiplier <= 0) return {"multiplier", "a grade's multiplier is above 0"};
    if (window <= 0) return {"window", "a grade's window is above 0 seconds"};
    return {};
  }
};
