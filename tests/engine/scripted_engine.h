// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A token engine for the service's tests. It holds every token until a flush, like the real
// engine with a short text, and then returns each one upper-cased between its markers. Tokens
// listed in `postponed` come out after everything else, the way the real engine may place a
// word after words of a later segment; the token in `failOn` makes TranslateToken throw.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/encoding.h"
#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/token_engine.h"

namespace lexmira::testing {

class ScriptedEngine : public TokenEngine {
 public:
  std::set<std::u16string> postponed;
  std::u16string failOn;
  std::u16string failContextOn;
  std::vector<std::u16string> contextFed;
  std::vector<std::u16string> translateCalls;
  int flushes = 0;
  int contextResets = 0;
  int engineResets = 0;

  void ResetContext() override { ++contextResets; }

  void FeedContext(const std::u16string& token) override {
    contextFed.push_back(token);
    if (!failContextOn.empty() && token == failContextOn) throw Error("context failure");
  }

  std::u16string TranslateToken(const std::u16string& token, const std::string& marker) override {
    translateCalls.push_back(token);
    if (!failOn.empty() && token == failOn) throw Error("cannot translate " + WideToUtf8(token));
    if (!token.empty()) {
      held_.emplace_back(token, marker);
      return u"";
    }
    ++flushes;
    std::u16string out;
    std::vector<std::pair<std::u16string, std::string>> later;
    for (auto& word : held_) {
      if (postponed.count(word.first) != 0) {
        later.push_back(word);
      } else {
        Emit(out, word);
      }
    }
    for (auto& word : later) Emit(out, word);
    held_.clear();
    return out;
  }

  void ResetEngine() override {
    ++engineResets;
    held_.clear();
  }

  std::size_t Held() const { return held_.size(); }

 private:
  static void Emit(std::u16string& out, const std::pair<std::u16string, std::string>& word) {
    std::u16string upper = word.first;
    for (char16_t& c : upper) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    }
    const std::u16string marker = Utf8ToWide(word.second);
    if (marker.empty()) {
      out += upper + u" ";
    } else {
      out += marker + u" " + upper + u" " + marker + u" ";
    }
  }

  std::vector<std::pair<std::u16string, std::string>> held_;
};

}  // namespace lexmira::testing
