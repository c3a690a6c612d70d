#pragma once

// The rich-text pane's document <-> the editable rich-text model. A paragraph is a text block;
// the block after the last paragraph is the one the pane always keeps for typing, so a document
// whose last block is empty reads back without it.

#include <QString>
#include <optional>

#include "xbase/rich_text.h"

class QTextDocument;

namespace kelvanor::output::ui {

void FillDocument(QTextDocument &target, const xbase::RichDocument &document);

// The pane's document as the model, or none with the characters code page 1252 cannot hold
// (pictures pasted in show as U+FFFC) in `unstorable`, as the plain editor's refusal lists them.
std::optional<xbase::RichDocument> ReadDocument(const QTextDocument &source,
                                                const std::string &defaultFont,
                                                std::string &unstorable);

}  // namespace kelvanor::output::ui
