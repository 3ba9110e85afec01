/*
 * Appending is the base control's appendAtEnd under another name.
 */
#include "ui/multi_line_text.h"

namespace veltrin::ui {

void MultiLineText::append(const std::string& text) { appendAtEnd(text); }

}  // namespace veltrin::ui
