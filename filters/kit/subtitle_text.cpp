// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/kit/subtitle_text.h"

#include <algorithm>
#include <compare>
#include <limits>
#include <utility>

namespace lexmira::filter_kit {

namespace {

// A tag longer than this is no tag but text that happens to hold a "<" and a ">".
constexpr std::size_t kLongestTag = 256;
constexpr char16_t kDialogueDash = u'-';
constexpr char16_t kItalicSlash = u'/';
// The characters a subtitle line should hold at most, by the usual rule for the screen.
constexpr std::size_t kScreenWidth = 42;
// Lines × words² beyond which the best layout is not searched for but filled in greedily.
constexpr std::size_t kLargestSearch = 4'000'000;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Latin and Cyrillic, the letters subtitles in our two languages begin with.
bool IsUpper(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'\u0400' && c <= u'\u042F'); }
bool IsLower(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'\u0430' && c <= u'\u045F'); }
char16_t ToUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c >= u'\u0430' && c <= u'\u044F') return static_cast<char16_t>(c - 0x20);
  if (c >= u'\u0450' && c <= u'\u045F') return static_cast<char16_t>(c - 0x50);
  return c;
}
char16_t ToLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= u'\u0410' && c <= u'\u042F') return static_cast<char16_t>(c + 0x20);
  if (c >= u'\u0400' && c <= u'\u040F') return static_cast<char16_t>(c + 0x50);
  return c;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 0x20 : c; }

// What a tag does: opens or closes a named style, or neither (a position, a colour for the whole
// line, a tag we do not know).
struct TagRole {
  bool opening = false;
  bool closing = false;
  std::u16string name;
};

TagRole RoleOf(std::u16string_view tag, TagSyntax syntax) {
  TagRole role;
  if (tag.front() == u'<') {
    if (tag.size() >= 3 && tag[tag.size() - 2] == u'/') return role;  // "<br/>"
    std::size_t at = 1;
    const bool closing = tag[at] == u'/';
    if (closing) ++at;
    for (; at < tag.size() && IsAsciiLetter(tag[at]); ++at)
      role.name.push_back(AsciiLower(tag[at]));
    role.closing = closing;
    role.opening = !closing;
    return role;
  }
  // "{\i1}" opens italics and "{\i0}" ends them; so for bold, underline and strike-through.
  if (syntax == TagSyntax::kSubRip && tag.size() == 5 && tag[1] == u'\\' &&
      std::u16string_view(u"ibus").find(tag[2]) != std::u16string_view::npos) {
    role.name = u"\\";
    role.name.push_back(tag[2]);
    role.opening = tag[3] == u'1';
    role.closing = tag[3] == u'0';
  }
  return role;
}

struct Piece {
  bool tag;
  std::u16string text;
};

std::vector<Piece> Pieces(std::u16string_view line, TagSyntax syntax) {
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = TagLength(line, at, syntax);
    if (length > 0) {
      pieces.push_back({true, std::u16string(line.substr(at, length))});
      at += length;
      continue;
    }
    if (pieces.empty() || pieces.back().tag) pieces.push_back({false, {}});
    pieces.back().text.push_back(line[at]);
    ++at;
  }
  return pieces;
}

// The names of the styles opened so far in a unit, innermost last.
class OpenStyles {
 public:
  void Note(const TagRole& role) {
    if (role.opening) names_.push_back(role.name);
    if (role.closing) Close(role.name);
  }
  // Closes the style and says whether it was open.
  bool Close(const std::u16string& name) {
    const auto found = std::find(names_.rbegin(), names_.rend(), name);
    if (found == names_.rend()) return false;
    names_.erase(std::next(found).base());
    return true;
  }

 private:
  std::vector<std::u16string> names_;
};

ScreenLine SplitLine(std::u16string_view line, TagSyntax syntax, OpenStyles& open) {
  std::vector<Piece> pieces = Pieces(line, syntax);
  ScreenLine out;

  // Markup before the words: tags, blanks, one dialogue dash, and MicroDVD's italic slash.
  bool dashTaken = false;
  bool slashTaken = false;
  std::size_t first = 0;
  while (first < pieces.size()) {
    Piece& piece = pieces[first];
    if (piece.tag) {
      out.prefix += piece.text;
      open.Note(RoleOf(piece.text, syntax));
      ++first;
      continue;
    }
    std::size_t at = 0;
    for (;;) {
      while (at < piece.text.size() && IsSpace(piece.text[at])) ++at;
      if (at == piece.text.size()) break;
      if (!dashTaken && piece.text[at] == kDialogueDash) {
        dashTaken = true;
      } else if (syntax == TagSyntax::kMicroDvd && !slashTaken && piece.text[at] == kItalicSlash) {
        slashTaken = true;
      } else {
        break;
      }
      ++at;
    }
    out.prefix += piece.text.substr(0, at);
    piece.text.erase(0, at);
    if (!piece.text.empty()) break;
    ++first;
  }

  // Markup after the words: tags and blanks.
  std::size_t end = pieces.size();
  std::u16string trailing;
  std::vector<std::u16string> trailingTags;
  while (end > first) {
    Piece& piece = pieces[end - 1];
    if (piece.tag) {
      trailing.insert(0, piece.text);
      trailingTags.insert(trailingTags.begin(), piece.text);
      --end;
      continue;
    }
    std::size_t keep = piece.text.size();
    while (keep > 0 && IsSpace(piece.text[keep - 1])) --keep;
    trailing.insert(0, piece.text.substr(keep));
    piece.text.erase(keep);
    if (!piece.text.empty()) break;
    --end;
  }

  // Tags among the words leave them for the line's start or, closing a style opened before
  // them in the unit, for its end.
  std::u16string movedToStart;
  std::u16string movedToEnd;
  for (std::size_t i = first; i < end; ++i) {
    const Piece& piece = pieces[i];
    if (!piece.tag) {
      out.text += piece.text;
      continue;
    }
    const TagRole role = RoleOf(piece.text, syntax);
    if (role.closing && open.Close(role.name)) {
      movedToEnd += piece.text;
    } else {
      if (role.opening) open.Note(role);
      movedToStart += piece.text;
    }
    // A MicroDVD group may stand between two words without a space of its own.
    if (syntax == TagSyntax::kMicroDvd && !out.text.empty() && !IsSpace(out.text.back()) &&
        i + 1 < end && !pieces[i + 1].tag && !pieces[i + 1].text.empty() &&
        !IsSpace(pieces[i + 1].text.front())) {
      out.text.push_back(u' ');
    }
  }
  for (const std::u16string& tag : trailingTags) open.Note(RoleOf(tag, syntax));
  out.prefix += movedToStart;
  out.suffix = movedToEnd + trailing;
  return out;
}

std::vector<std::u16string> Words(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t c : text) {
    if (c <= u' ' || c == u'\u00A0') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// words[i] … words[j − 1] joined by spaces.
std::u16string Join(const std::vector<std::u16string>& words, std::size_t i, std::size_t j) {
  std::u16string line;
  for (std::size_t w = i; w < j; ++w) {
    if (w > i) line.push_back(u' ');
    line += words[w];
  }
  return line;
}

// For a "subtitle" of hundreds of lines, which only a document that is no subtitle file gives:
// each line filled up to an even share of what is left, at least one word each.
std::vector<std::u16string> BreakGreedily(const std::vector<std::u16string>& words,
                                          std::size_t count) {
  std::size_t left = 0;
  for (const std::u16string& word : words) left += word.size() + 1;
  std::vector<std::u16string> out;
  std::size_t next = 0;
  for (std::size_t line = 0; line < count; ++line) {
    const std::size_t linesLeft = count - line;
    const std::size_t share = left / linesLeft;
    std::size_t end = next + 1;
    std::size_t length = words[next].size();
    if (linesLeft == 1) end = words.size();
    while (linesLeft > 1 && end + linesLeft <= words.size() &&
           length + 1 + words[end].size() <= share) {
      length += 1 + words[end].size();
      ++end;
    }
    out.push_back(Join(words, next, end));
    for (std::size_t w = next; w < end; ++w) left -= words[w].size() + 1;
    next = end;
  }
  return out;
}

}  // namespace

std::u16string SpokenUnit::Text() const {
  std::u16string text;
  for (const ScreenLine& line : lines) {
    if (line.text.empty()) continue;
    if (!text.empty()) text.push_back(u' ');
    text += line.text;
  }
  return text;
}

std::size_t TagLength(std::u16string_view text, std::size_t at, TagSyntax syntax) {
  const auto closeOf = [&](char16_t open, char16_t close, bool runsToEnd) -> std::size_t {
    for (std::size_t i = at + 1; i < text.size() && i - at < kLongestTag; ++i) {
      if (text[i] == close) return i - at + 1;
      if (text[i] == open) return 0;
    }
    return runsToEnd ? text.size() - at : 0;
  };
  const char16_t c = text[at];
  if (syntax == TagSyntax::kMicroDvd && c == u'{') return closeOf(u'{', u'}', true);
  if (syntax == TagSyntax::kSubRip && c == u'{' && at + 1 < text.size() && text[at + 1] == u'\\') {
    return closeOf(u'{', u'}', true);
  }
  // Players take SubRip's "<i>" tags in MicroDVD files as well.
  if (c != u'<') return 0;
  // "<i>", "</font>": a letter right after the "<" or its "/", so "a < b" stays text.
  std::size_t name = at + 1;
  if (name < text.size() && text[name] == u'/') ++name;
  if (name >= text.size() || !IsAsciiLetter(text[name])) return 0;
  return closeOf(u'<', u'>', false);
}

bool StartsDialogue(std::u16string_view line, TagSyntax syntax) {
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsSpace(line[at])) {
      ++at;
    } else if (const std::size_t length = TagLength(line, at, syntax); length > 0) {
      at += length;
    } else {
      break;
    }
  }
  return at < line.size() && line[at] == kDialogueDash;
}

SpokenUnit SplitUnit(const std::vector<std::u16string>& lines, TagSyntax syntax) {
  SpokenUnit unit;
  OpenStyles open;
  for (const std::u16string& line : lines) unit.lines.push_back(SplitLine(line, syntax, open));
  return unit;
}

std::vector<std::u16string> BreakIntoLines(std::u16string_view text, std::size_t count) {
  const std::vector<std::u16string> words = Words(text);
  const std::size_t n = words.size();
  const std::size_t k = std::min(count, n);
  if (k == 0) return {};
  // Length of words[i] … words[j − 1] on one line.
  std::vector<std::size_t> start(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) start[i + 1] = start[i] + words[i].size();
  const auto length = [&](std::size_t i, std::size_t j) {
    return start[j] - start[i] + (j - i - 1);
  };
  if (k * n * n > kLargestSearch) return BreakGreedily(words, k);
  // A break after a sentence's end reads best, as long as the lines still fit the screen.
  const auto endsSentence = [&](std::size_t j) {
    const char16_t last = words[j - 1].back();
    return last == u'.' || last == u'!' || last == u'?' || last == u'\u2026';
  };

  // best[l][j]: the first j words over l lines, judged in this order: how far the longest line
  // runs past the screen's width, how many breaks fall inside a sentence, the longest line, and
  // the sum of the squared lengths (the evenness of the rest).
  struct Cost {
    std::size_t overflow = 0;
    std::size_t innerBreaks = 0;
    std::size_t longest = 0;
    std::size_t squares = 0;
    auto operator<=>(const Cost&) const = default;
  };
  constexpr std::size_t kUnreached = std::numeric_limits<std::size_t>::max();
  std::vector<std::vector<Cost>> best(k + 1, std::vector<Cost>(n + 1, Cost{kUnreached}));
  std::vector<std::vector<std::size_t>> cut(k + 1, std::vector<std::size_t>(n + 1, 0));
  best[0][0] = Cost{};
  for (std::size_t l = 1; l <= k; ++l) {
    for (std::size_t j = l; j <= n - (k - l); ++j) {
      for (std::size_t i = l - 1; i < j; ++i) {
        const Cost& before = best[l - 1][i];
        if (before.overflow == kUnreached) continue;
        const std::size_t len = length(i, j);
        Cost cost = before;
        cost.longest = std::max(before.longest, len);
        cost.overflow = cost.longest > kScreenWidth ? cost.longest - kScreenWidth : 0;
        cost.innerBreaks += i > 0 && !endsSentence(i) ? 1 : 0;
        cost.squares += len * len;
        if (cost < best[l][j]) {
          best[l][j] = cost;
          cut[l][j] = i;
        }
      }
    }
  }
  std::vector<std::u16string> out(k);
  for (std::size_t l = k, j = n; l > 0; --l) {
    const std::size_t i = cut[l][j];
    out[l - 1] = Join(words, i, j);
    j = i;
  }
  return out;
}

std::u16string FollowCase(std::u16string_view source, std::u16string translation) {
  const auto firstCased = [](std::u16string_view text) -> std::size_t {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (IsUpper(c) || IsLower(c)) return i;
      // Dashes, quotes and ellipses are passed over; a digit or a letter of another script
      // opens the text as it is, and there is nothing to follow.
      const bool punctuation = c < u'\u00C0' || (c >= u'\u2000' && c <= u'\u206F');
      if (IsDigit(c) || !punctuation) return std::u16string_view::npos;
    }
    return std::u16string_view::npos;
  };
  const std::size_t from = firstCased(source);
  const std::size_t to = firstCased(translation);
  if (from == std::u16string_view::npos || to == std::u16string_view::npos) return translation;
  if (IsUpper(source[from])) {
    translation[to] = ToUpper(translation[to]);
  } else if (!(to + 1 < translation.size() && IsUpper(translation[to + 1]))) {
    translation[to] = ToLower(translation[to]);
  }
  return translation;
}

std::u16string RebuildUnit(const SpokenUnit& unit, std::u16string_view translation,
                           std::u16string_view separator) {
  std::size_t textLines = 0;
  for (const ScreenLine& line : unit.lines) textLines += line.text.empty() ? 0 : 1;
  const std::vector<std::u16string> broken =
      BreakIntoLines(FollowCase(unit.Text(), std::u16string(translation)), textLines);

  std::vector<std::u16string> out;
  std::size_t next = 0;
  for (const ScreenLine& line : unit.lines) {
    if (!line.text.empty() && next < broken.size()) {
      out.push_back(line.prefix + broken[next++] + line.suffix);
      continue;
    }
    // A line that was only markup keeps it; a line left without words when the translation has
    // fewer words than the subtitle had lines gives its markup to the line before, so no empty
    // line opens inside a subtitle.
    const std::u16string markup = line.prefix + line.suffix;
    if (!line.text.empty() && !out.empty()) {
      out.back() += markup;
    } else if (!markup.empty() && Words(markup).size() > 0) {
      out.push_back(markup);
    }
  }
  std::u16string joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) joined += separator;
    joined += out[i];
  }
  return joined;
}

}  // namespace lexmira::filter_kit
