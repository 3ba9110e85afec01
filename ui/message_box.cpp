/*
 * Shows an ownerless message box from GBK texts and returns MessageBoxW's result.
 */
#include "ui/message_box.h"

#include <windows.h>

#include "ui/gbk_text.h"

namespace veltrin::ui {

int showMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  return MessageBoxW(nullptr, gbkToWide(text).c_str(), gbkToWide(caption).c_str(), flags);
}

}  // namespace veltrin::ui
