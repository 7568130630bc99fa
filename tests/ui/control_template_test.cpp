// The control template's buttons: the design's captions, each with a mnemonic letter no other control of the window
// uses.
#include "ui/control_template.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

using namespace tolvmm;

namespace {

TEST(ControlTemplate, EachButtonHasAMnemonicOfItsOwnOnTheDesignsCaption) {
  using namespace control_id;
  const struct {
    int id;
    const char* shown;  // the design's caption
  } buttons[] = {
      {kCheckSize, "Check Size"}, {kCheckBad, "Check Bad"}, {kMakeRom, "Make Rom"}, {kClearLog, "Clear Log"},
      {kSaveLog, "Save Log"},     {kExit, "Exit"},          {kListRoms, "List Roms"}, {kListMenu, "List Menu"},
      {kHelp, "Help"},
  };
  std::set<char> letters;
  for (const auto& b : buttons) {
    const ControlTemplate* found = nullptr;
    for (const ControlTemplate& c : kMainWindowControls)
      if (c.id == b.id) found = &c;
    ASSERT_NE(found, nullptr) << b.shown;
    const std::string caption = found->caption;
    const std::size_t amp = caption.find('&');
    ASSERT_NE(amp, std::string::npos) << caption;
    EXPECT_EQ(caption.find('&', amp + 1), std::string::npos) << caption;
    ASSERT_LT(amp + 1, caption.size()) << caption;
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(caption[amp + 1]))) << caption;
    EXPECT_TRUE(letters.insert(static_cast<char>(std::tolower(static_cast<unsigned char>(caption[amp + 1])))).second)
        << caption << ": its letter is another button's";
    EXPECT_EQ(std::string(caption).erase(amp, 1), b.shown);
  }
  // No other control marks a mnemonic: the check boxes, the frames and the ".." buttons have none.
  for (const ControlTemplate& c : kMainWindowControls) {
    bool listed = false;
    for (const auto& b : buttons) listed = listed || b.id == c.id;
    if (!listed) {
      EXPECT_EQ(std::string(c.caption).find('&'), std::string::npos) << c.caption;
    }
  }
}

}  // namespace
