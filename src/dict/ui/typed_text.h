#pragma once

// Text boxes of the dictionary dialogs: what is typed is converted as it is typed (upper case
// while case folding is on), and some characters cannot be typed at all.

#include <QValidator>
#include <functional>
#include <string>

namespace kelvanor::dict::ui {

class TypedTextValidator : public QValidator {
  Q_OBJECT
 public:
  // `prepare` converts a code page 1252 text (the scanner's PrepareText); `refused` lists the
  // characters that cannot be typed.
  TypedTextValidator(std::function<std::string(const std::string &)> prepare, QString refused,
                     QObject *parent = nullptr)
      : QValidator(parent), Prepare(std::move(prepare)), Refused(std::move(refused)) {}

  State validate(QString &input, int &pos) const override;

 private:
  std::function<std::string(const std::string &)> Prepare;
  QString Refused;
};

}  // namespace kelvanor::dict::ui
