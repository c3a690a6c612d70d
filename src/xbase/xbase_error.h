#pragma once

// Failures of the data engine. Every file, format and expression problem is reported as an
// XbaseError whose message names the file (when there is one) and says what is wrong, in words a
// person can act on, e.g. "AUSTEN.FPT: memo block 812 lies past the end of the file".

#include <cstddef>
#include <stdexcept>
#include <string>

namespace kelvanor::xbase {

class XbaseError : public std::runtime_error {
 public:
  // file may be empty (e.g. an expression typed by the user); problem is the reason.
  XbaseError(std::string file, std::string problem)
      : std::runtime_error(file.empty() ? problem : file + ": " + problem),
        file_(std::move(file)),
        problem_(std::move(problem)) {}

  const std::string &File() const { return file_; }
  const std::string &Problem() const { return problem_; }

 private:
  std::string file_;
  std::string problem_;
};

// A table that another program (or another Table object) holds open in a way that excludes us.
class LockedError : public XbaseError {
 public:
  explicit LockedError(std::string file)
      : XbaseError(std::move(file), "the table is locked by another program") {}
};

// A bad expression: Position() is the 0-based offset in the expression text where the problem
// was found (for evaluation errors, the start of the failing operation).
class ExpressionError : public XbaseError {
 public:
  ExpressionError(std::size_t position, std::string problem)
      : XbaseError("", problem + " (at position " + std::to_string(position + 1) + ")"),
        position_(position),
        reason_(std::move(problem)) {}

  std::size_t Position() const { return position_; }
  const std::string &Reason() const { return reason_; }

 private:
  std::size_t position_;
  std::string reason_;
};

}  // namespace kelvanor::xbase
