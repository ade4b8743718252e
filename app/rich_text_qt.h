// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Between the edit boxes' documents and the rich-text model the RTF reader and writer work on.

#include "app/rtf.h"

class QTextDocument;

namespace lexmira {

RichDocument FromTextDocument(const QTextDocument& document);

// Replaces the document's content.
void ToTextDocument(const RichDocument& rich, QTextDocument& document);

}  // namespace lexmira
