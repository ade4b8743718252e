// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window's Read command: the texts it shows in both interface languages and the
// question it asks before reading a long text.

#include <cstddef>
#include <string>
#include <string_view>

class QWidget;

namespace lexmira {

// Longer texts are read only after the user has confirmed.
inline constexpr std::size_t kLongTextThreshold = 300;

std::u16string_view NoSpeechEngineMessage(bool english);
std::u16string_view LongTextQuestion(bool english);
std::u16string_view NoAudioOutputMessage(bool english);
std::u16string ReadingFailedMessage(bool english, std::u16string_view reason);

// The characters of text as the user counts them (a character outside the BMP is one).
std::size_t CharacterCount(std::u16string_view text);

// True when text may be read: it is short, or the user has answered OK to the question.
bool ConfirmReading(QWidget* parent, std::u16string_view text, bool english);

}  // namespace lexmira
