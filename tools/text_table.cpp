/*
 * Lays out rows of text in aligned columns. Widths come from the display width of each header and
 * cell, so wide characters align.
 */
#include "tools/text_table.h"

#include <algorithm>

#include "tools/terminal_text.h"

namespace veltrin::mubtool {

TextTable::TextTable(std::vector<TableColumn> columns) : columns_(std::move(columns)) {}

void TextTable::addRow(std::vector<std::string> cells) {
  // Short rows are padded with empty cells and long ones cut, so every row matches the column
  // count that text() indexes by.
  cells.resize(columns_.size());
  rows_.push_back(std::move(cells));
}

std::string TextTable::text() const {
  std::vector<size_t> widths;
  for (const TableColumn& c : columns_) widths.push_back(displayWidth(c.head));
  for (const auto& row : rows_)
    for (size_t n = 0; n < row.size(); ++n) widths[n] = std::max(widths[n], displayWidth(row[n]));

  // Columns are parted by two blanks, and a right-aligned column is padded on its left. A
  // left-aligned last column is not padded, and trailing blanks are trimmed from each line.
  const auto line = [&](const auto& cellAt) {
    std::string out;
    for (size_t n = 0; n < columns_.size(); ++n) {
      const std::string& cell = cellAt(n);
      const bool last = n + 1 == columns_.size();
      if (n > 0) out += "  ";
      if (columns_[n].align == Align::Right) out += padLeft(cell, widths[n]);
      else out += last ? cell : padRight(cell, widths[n]);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
  };
  // The header line comes first, laid out by the same widths as the rows.
  std::string out = line([&](size_t n) -> const std::string& { return columns_[n].head; });
  for (const auto& row : rows_) out += line([&](size_t n) -> const std::string& { return row[n]; });
  return out;
}

}  // namespace veltrin::mubtool
