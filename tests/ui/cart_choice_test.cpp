// The cartridge's choices of both windows: what the window's own settings file keeps, read back, and their mnemonics.
#include "ui/cart_choice.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ui/control_template.h"

namespace {

using namespace tolvmm::ui;

// Checks the way from the text stored for the cartridge's size and split to the options of a run,
// and back for each size offered. Unknown text must fall back to the default size, or to no split.
// The last test compares the captions' mnemonic letters with those of the window's other controls.
// The tests share no state.
TEST(CartChoice, TheStoredSizeNamesAChoiceAndAnythingElseIsTheDesignsCartridge) {
  const struct {
    const char* stored;
    std::size_t choice;
  } cases[] = {
      {"4M", 0}, {"8M", 1}, {"16M", 2}, {"32M", 3}, {"4194304", 0},  // bytes, as --cart-size takes them
      {"", kDefaultCartChoice}, {"12M", kDefaultCartChoice}, {"64M", kDefaultCartChoice},
      {"16 MiB", kDefaultCartChoice}, {"-4M", kDefaultCartChoice}, {"0", kDefaultCartChoice},
  };
  // The stored text is printed on failure, since the cases share this line.
  for (const auto& c : cases) EXPECT_EQ(cart_choice_of(c.stored), c.choice) << c.stored;
  // Running over the table itself covers a size added to it later.
  for (std::size_t i = 0; i < kCartSizeChoices.size(); ++i) {
    EXPECT_EQ(cart_choice_of(stored_cart_size(i)), i);
    EXPECT_EQ(cart_options(i, false).size, kCartSizeChoices[i].bytes);
    EXPECT_EQ(tolvmm::cart_size_text(kCartSizeChoices[i].bytes), kCartSizeChoices[i].text);
  }
  EXPECT_EQ(kCartSizeChoices[kDefaultCartChoice].bytes, tolvmm::kCartridgeBytes);
  // The default choice must give the same options as a CartOptions nobody has touched.
  const tolvmm::CartOptions defaults;
  EXPECT_EQ(cart_options(kDefaultCartChoice, false).size, defaults.size);
  EXPECT_EQ(cart_options(kDefaultCartChoice, false).split, defaults.split);
}

TEST(CartChoice, TheSplitSwitchIsStoredAsQSettingsKeepsABool) {
  EXPECT_TRUE(split_of(stored_split(true)));
  EXPECT_FALSE(split_of(stored_split(false)));
  EXPECT_TRUE(split_of("1"));
  // The match is exact: "TRUE " in capitals with a trailing space reads as off.
  for (const char* off : {"", "false", "0", "yes", "TRUE "}) EXPECT_FALSE(split_of(off)) << off;
  EXPECT_TRUE(cart_options(0, true).split);
}

TEST(CartChoice, TheStripsMnemonicsAreLettersNoButtonOfTheTemplateUses) {
  for (const char* caption : {kCartSizeCaption, kSplitCaption}) {
    const std::string text = caption;
    const std::size_t amp = text.find('&');
    // Stops here without an ampersand, because npos + 1 wraps to 0 and the first letter would pass
    // for the mnemonic.
    ASSERT_NE(amp, std::string::npos) << text;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
    for (const tolvmm::ControlTemplate& c : tolvmm::kMainWindowControls) {
      const std::string other = c.caption;
      const std::size_t at = other.find('&');
      if (at == std::string::npos) continue;
      EXPECT_NE(std::tolower(static_cast<unsigned char>(other[at + 1])), letter) << text << " and " << other;
    }
  }
  // The loop above compares only with the template's controls, so the two captions are compared
  // with each other here.
  EXPECT_NE(std::tolower(static_cast<unsigned char>(kCartSizeCaption[std::string(kCartSizeCaption).find('&') + 1])),
            std::tolower(static_cast<unsigned char>(kSplitCaption[std::string(kSplitCaption).find('&') + 1])));
}

}  // namespace
