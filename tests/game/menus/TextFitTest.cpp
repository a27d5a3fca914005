#include <sstream>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/View.h"
#include "src/screens/TipPop.h"

namespace {

// Labels whose text needs more room than their box has, as "path: text (needs W x H, has w x h)".
// A one-line label must fit both ways; a wrapping one must fit its height at its width.
void Misfits(engine::Node* n, const std::string& path, std::vector<std::string>& out) {
  const std::string here = path.empty() ? n->Name() : path + "/" + n->Name();
  auto* text = n->GetComponent<engine::Text>();
  auto* rt = engine::RectTransform::Of(n);
  if (text && rt && !text->GetText().empty()) {
    const engine::Vec2 has = rt->Size(), needs = text->PreferredSize();
    const bool fits = (text->wrap || needs.x <= has.x + 1) && needs.y <= has.y + 1;
    if (!fits) {
      std::ostringstream s;
      s << here << ": \"" << text->GetText() << "\" (needs " << needs.x << " x " << needs.y << ", has " << has.x
        << " x " << has.y << ")";
      out.push_back(s.str());
    }
  }
  for (int i = 0; i < n->ChildCount(); ++i) Misfits(n->Child(i), here, out);
}

class TextFitTest : public MenusTest, public ::testing::WithParamInterface<int> {
 protected:
  void Check(const std::string& path) {
    engine::Node* root = Find(path);
    ASSERT_NE(root, nullptr) << path;
    engine::Canvas::UpdateAllLayouts();
    Misfits(root, "", misfits);
  }
  // Shows a hidden page long enough for its labels to take their texts, checks it, hides it.
  void CheckShown(const std::string& path) {
    engine::Node* n = Find(path);
    ASSERT_NE(n, nullptr) << path;
    const bool was = n->ActiveSelf();
    n->SetActive(true);
    Step(2);
    Check(path);
    n->SetActive(was);
  }
  std::vector<std::string> misfits;
};

TEST_P(TextFitTest, EveryLabelOfTheFirstRunTheMenuAndTheSettingsFitsItsBox) {
  const int language = GetParam();
  // The first run's name page in this language.
  engine::SceneManager::LoadSceneNow(0);
  Step(2);
  Check("Canvas/FirstRun/Language");
  ASSERT_EQ(UiDriver::Click("Canvas/FirstRun/Language/Panel/List/Language" + std::to_string(language)), "");
  Step(2);
  Check("Canvas/FirstRun/Name");

  // The menu, its quit question and its settings screen with every page and preview.
  Restart();
  StartAtMenu(Save("SET_L," + std::to_string(language) + "\nPLAYCOUNT0,1\n"));
  Seconds(1.2f);
  Check("Canvas/Menu");
  engine::UiEvents::Send("Quit");
  Seconds(0.5f);
  Check("Popups/TipPop");
  engine::UiNavigation::Back();
  Seconds(0.5f);
  engine::UiEvents::Send("OpenSetting");
  Seconds(1.2f);
  const std::string view = "Popups/Setting/SettingView";
  Check(view);
  for (const char* row : {"Help", "Menu"}) CheckShown(view + "/Grid/" + row);
  for (const char* preview : {"1", "2", "3", "4"}) CheckShown(view + "/Previews/" + preview);
  Find("Popups/Setting/Help")->GetComponent<engine::View>()->Show(true);
  for (const char* page : {"Classic", "Timed"}) CheckShown(std::string("Popups/Setting/Help/Pages/") + page);

  std::string all;
  for (auto& m : misfits) all += "\n  " + m;
  EXPECT_TRUE(misfits.empty()) << misfits.size() << " labels do not fit:" << all;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "English" : "Chinese"; });

}  // namespace
