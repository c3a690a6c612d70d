#include "output/ui/rich_text_qt.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "app/ui/qt_user_interface.h"
#include "output/text_editor.h"

namespace kelvanor::output::ui {

using app::ui::ToQt;

namespace {

Qt::Alignment ToQtAlignment(xbase::RichAlignment align) {
  switch (align) {
    case xbase::RichAlignment::Center:
      return Qt::AlignHCenter;
    case xbase::RichAlignment::Right:
      return Qt::AlignRight;
    case xbase::RichAlignment::Justify:
      return Qt::AlignJustify;
    case xbase::RichAlignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

xbase::RichAlignment FromQtAlignment(Qt::Alignment align) {
  if (align & Qt::AlignHCenter) return xbase::RichAlignment::Center;
  if (align & Qt::AlignRight) return xbase::RichAlignment::Right;
  if (align & Qt::AlignJustify) return xbase::RichAlignment::Justify;
  return xbase::RichAlignment::Left;
}

QTextCharFormat ToQtFormat(const xbase::RichRun &run) {
  QTextCharFormat format;
  if (run.Bold) format.setFontWeight(QFont::Bold);
  if (run.Italic) format.setFontItalic(true);
  if (run.Underline) format.setFontUnderline(true);
  if (!run.Font.empty()) format.setFontFamilies(QStringList{ToQt(run.Font)});
  if (run.HalfPoints > 0) format.setFontPointSize(run.HalfPoints / 2.0);
  if (run.Colour) format.setForeground(QColor(QRgb(*run.Colour)));
  return format;
}

}  // namespace

void FillDocument(QTextDocument &target, const xbase::RichDocument &document) {
  target.clear();
  // Text without a size of its own is 12 points in rich text, whatever the widget's font.
  QFont font = target.defaultFont();
  font.setPointSizeF(12);
  if (!document.DefaultFont.empty()) font.setFamilies(QStringList{ToQt(document.DefaultFont)});
  target.setDefaultFont(font);
  QTextCursor cursor(&target);
  cursor.beginEditBlock();
  for (std::size_t p = 0; p < document.Paragraphs.size(); ++p) {
    const xbase::RichParagraph &paragraph = document.Paragraphs[p];
    QTextBlockFormat block;
    block.setAlignment(ToQtAlignment(paragraph.Align));
    cursor.setBlockFormat(block);
    for (const xbase::RichRun &run : paragraph.Runs) {
      QString text = ToQt(run.Text);
      text.replace(QChar('\n'), QChar::LineSeparator);
      cursor.insertText(text, ToQtFormat(run));
    }
    // The block for what follows; it starts plain and left-aligned.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  }
  cursor.endEditBlock();
  target.setModified(false);
}

std::optional<xbase::RichDocument> ReadDocument(const QTextDocument &source,
                                                const std::string &defaultFont,
                                                std::string &unstorable) {
  xbase::RichDocument document;
  document.DefaultFont = defaultFont;
  unstorable.clear();
  std::vector<QTextBlock> blocks;
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next())
    blocks.push_back(block);
  if (!blocks.empty() && blocks.back().length() <= 1) blocks.pop_back();
  for (const QTextBlock &block : blocks) {
    xbase::RichParagraph paragraph;
    paragraph.Align = FromQtAlignment(block.blockFormat().alignment());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QString text = fragment.text();
      text.replace(QChar::LineSeparator, QChar('\n'));
      const Cp1252Text converted = ToCp1252Strict(text.toStdString());
      if (!converted.Ok()) {
        unstorable += converted.Unstorable;
        continue;
      }
      const QTextCharFormat format = fragment.charFormat();
      xbase::RichRun run;
      run.Bold = format.fontWeight() >= QFont::Bold;
      run.Italic = format.fontItalic();
      run.Underline = format.fontUnderline();
      if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty()) {
          const Cp1252Text family = ToCp1252Strict(families.front().toStdString());
          if (family.Ok()) run.Font = family.Text;
        }
      }
      if (format.hasProperty(QTextFormat::FontPointSize))
        run.HalfPoints = int(std::lround(format.fontPointSize() * 2));
      if (format.hasProperty(QTextFormat::ForegroundBrush) &&
          format.foreground().style() != Qt::NoBrush)
        run.Colour = uint32_t(format.foreground().color().rgb() & 0xFFFFFF);
      xbase::AppendRun(paragraph, run, converted.Text);
    }
    document.Paragraphs.push_back(std::move(paragraph));
  }
  if (!unstorable.empty()) return std::nullopt;
  return document;
}

}  // namespace kelvanor::output::ui
