#include "dict/ui/typed_text.h"

#include "app/ui/qt_user_interface.h"

namespace kelvanor::dict::ui {

QValidator::State TypedTextValidator::validate(QString &input, int &pos) const {
  for (QChar c : Refused)
    if (input.contains(c)) return Invalid;
  if (Prepare) {
    const QString converted = app::ui::ToQt(Prepare(app::ui::FromQt(input)));
    // Upper-casing keeps the length in code page 1252, so the cursor stays where it was.
    if (converted.size() == input.size()) input = converted;
  }
  (void)pos;
  return Acceptable;
}

}  // namespace kelvanor::dict::ui
