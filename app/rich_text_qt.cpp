// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/rich_text_qt.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>

namespace lexmira {

// Copies text and character formatting between a QTextDocument and the rich-text model, one block
// per paragraph and one fragment per run. Only bold, italic, underline and size cross over, so
// other formatting is lost on a round trip.
RichDocument FromTextDocument(const QTextDocument& document) {
  RichDocument rich;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    RichParagraph paragraph;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      RunFormat run;
      // A demi-bold weight reads as not bold, and one heavier than Bold returns from
      // ToTextDocument as Bold.
      run.bold = format.fontWeight() >= QFont::Bold;
      run.italic = format.fontItalic();
      run.underline = format.fontUnderline();
      if (format.hasProperty(QTextFormat::FontPointSize)) {
        // 10.5 points become 21. Without an explicit size the field stays 0, and ToTextDocument
        // then sets none.
        run.halfPoints = static_cast<int>(std::lround(format.fontPointSize() * 2));
      }
      paragraph.runs.push_back(RichRun{fragment.text().toStdU16String(), run});
    }
    rich.push_back(std::move(paragraph));
  }
  return rich;
}

void ToTextDocument(const RichDocument& rich, QTextDocument& document) {
  document.clear();
  QTextCursor cursor(&document);
  for (std::size_t i = 0; i < rich.size(); ++i) {
    // A cleared document already holds one empty block, which takes the first paragraph; inserting
    // another would leave a blank line on top.
    if (i > 0) cursor.insertBlock();
    for (const RichRun& run : rich[i].runs) {
      QTextCharFormat format;
      format.setFontWeight(run.format.bold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(run.format.italic);
      format.setFontUnderline(run.format.underline);
      if (run.format.halfPoints > 0) format.setFontPointSize(run.format.halfPoints / 2.0);
      cursor.insertText(QString::fromStdU16String(run.text), format);
    }
  }
}

}  // namespace lexmira
