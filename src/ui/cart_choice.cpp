// The cartridge's choices of both windows, and their form in the window's own settings file.
#include "ui/cart_choice.h"

namespace tolvmm::ui {

std::size_t cart_choice_of(std::string_view stored) {
  std::uint64_t bytes = 0;
  if (!parse_cart_size(stored, bytes)) return kDefaultCartChoice;
  for (std::size_t i = 0; i < kCartSizeChoices.size(); ++i)
    if (kCartSizeChoices[i].bytes == bytes) return i;
  return kDefaultCartChoice;
}

std::string stored_cart_size(std::size_t choice) {
  if (choice >= kCartSizeChoices.size()) choice = kDefaultCartChoice;
  return std::to_string(kCartSizeChoices[choice].bytes / 1048576) + "M";
}

bool split_of(std::string_view stored) { return stored == "true" || stored == "1"; }

CartOptions cart_options(std::size_t choice, bool split) {
  if (choice >= kCartSizeChoices.size()) choice = kDefaultCartChoice;
  return CartOptions{kCartSizeChoices[choice].bytes, split};
}

}  // namespace tolvmm::ui
