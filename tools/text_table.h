#pragma once
// Tables for the terminal: columns lined up by display width (a Chinese
// character takes two columns), two blanks between them, no blanks after the
// last. The cells are printed as given: make outside texts terminal-safe
// first.
#include <string>
#include <vector>

namespace veltrin::mubtool {

enum class Align { Left, Right };

struct TableColumn {
  std::string head;
  Align align = Align::Left;
};

class TextTable {
 public:
  explicit TextTable(std::vector<TableColumn> columns);
  // A row with fewer cells than columns is filled with empty ones.
  void addRow(std::vector<std::string> cells);
  std::string text() const;

 private:
  std::vector<TableColumn> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace veltrin::mubtool
