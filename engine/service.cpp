// SPDX-License-Identifier: GPL-3.0-or-later

#include "service.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/text_utils.h"
#include "engine/engine_state.h"
#include "engine/glossary.h"
#include "engine/output_shaping.h"
#include "engine/segment_marker.h"
#include "engine/token_engine.h"
#include "engine/tokenizer.h"

namespace lexmira {

namespace {

TokenEngine* installedEngine = nullptr;

TokenEngine& Engine() {
  if (installedEngine == nullptr) throw Error("the translation engine is not loaded");
  return *installedEngine;
}

void FeedContextToken(const std::u16string& token) {
  WaitForEngineReady();
  Engine().FeedContext(token);
}

std::u16string TranslateOneToken(const std::u16string& token, const std::string& marker) {
  WaitForEngineReady();
  return Engine().TranslateToken(token, marker);
}

// The output so far becomes trim(output + " " + piece) + " ", up to doubled spaces, which the
// tidying takes out: only the ends that meet are trimmed, so a long text is built in linear time.
void AppendPiece(std::u16string& output, std::u16string_view piece) {
  while (!output.empty() && output.back() <= u' ') output.pop_back();
  while (!piece.empty() && piece.front() <= u' ') piece.remove_prefix(1);
  while (!piece.empty() && piece.back() <= u' ') piece.remove_suffix(1);
  if (!output.empty() && !piece.empty()) output.push_back(u' ');
  output.append(piece);
  output.push_back(u' ');
}

std::u16string ErrorPiece() {
  return std::u16string(kNotTranslatedException) + Utf8ToWide(CurrentExceptionMessage());
}

// Walks the text token by token; the body runs at least once, so a text with no token still
// hands one empty token (a flush) to the engine. Quotation marks carry whether they open or close.
template <typename Visit>
void ForEachToken(std::u16string_view text, Visit visit) {
  int position = 1;
  do {
    SkipToToken(text, position);
    const auto start = static_cast<std::size_t>(position - 1);
    visit(TagQuotation(text, start, ReadToken(text, position)));
  } while (position <= static_cast<int>(text.size()));
}

void FeedTextContext(std::u16string_view text) {
  ForEachToken(text, [](const std::u16string& token) {
    try {
      FeedContextToken(token);
    } catch (...) {
      // Context is advisory: a failure only weakens the ranking, it must not stop translation.
    }
  });
}

std::u16string TranslateTokens(std::u16string_view text, const std::string& marker) {
  std::u16string output;
  ForEachToken(text, [&](const std::u16string& token) {
    std::u16string piece;
    try {
      piece = TranslateOneToken(token, marker);
    } catch (...) {
      // In a batch the message carries its segment's marker like any word, so the split puts it
      // into the segment whose token failed.
      const std::u16string wideMarker = Utf8ToWide(marker);
      piece = marker.empty() ? ErrorPiece() : wideMarker + u" " + ErrorPiece() + u" " + wideMarker;
    }
    AppendPiece(output, piece);
  });
  return output;
}

}  // namespace

void InstallTokenEngine(TokenEngine* engine) { installedEngine = engine; }
TokenEngine* InstalledTokenEngine() { return installedEngine; }

std::recursive_mutex& ServiceLock() {
  static std::recursive_mutex lock;
  return lock;
}

const std::u16string& PassThroughPrefix() {
  static const std::u16string prefix = u"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A";
  return prefix;
}

std::u16string NormalizeDashes(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c == u'\u2014') c = u'-';
  }
  return out;
}

std::u16string TidySpaces(std::u16string_view text) {
  const std::u16string trimmed = WideTrim(text);
  auto closes = [](char16_t c) {
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' ||
           c == u'"' || c == u')' || c == u']' || c == u'}' || c == kClosingTag ||
           c == kJoiningTag;
  };
  auto opens = [](char16_t c) { return c == u'(' || c == u'[' || c == u'{'; };
  std::u16string out;
  out.reserve(trimmed.size());
  bool space = false;       // spaces seen since the last character kept
  bool glued = false;       // the last character kept clings to what follows
  bool openingTag = false;  // the next mark is an opening quotation mark
  bool joiningTag = false;  // the next mark joins the words on both sides
  for (const char16_t c : trimmed) {
    if (c == u' ') {
      space = true;
      continue;
    }
    if (space && !out.empty() && !glued && !closes(c)) out.push_back(u' ');
    space = false;
    if (c == kOpeningTag) {
      openingTag = true;
      continue;
    }
    if (c == kClosingTag) continue;
    if (c == kJoiningTag) {
      joiningTag = true;
      continue;
    }
    out.push_back(c);
    glued = opens(c) || openingTag || joiningTag;
    openingTag = joiningTag = false;
  }
  return out;
}

std::u16string StripMarkers(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  bool skip = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'#' && i + 1 < text.size() && text[i + 1] == u'#') skip = true;
    if (!skip) {
      out.push_back(c);
    } else if (c == u'!') {
      skip = false;
    }
  }
  return out;
}

std::u16string TranslateText(const std::u16string& text) {
  std::lock_guard lock(ServiceLock());
  if (text.compare(0, PassThroughPrefix().size(), PassThroughPrefix()) == 0) {
    return NormalizeDashes(text);
  }
  RefreshGlossary();
  std::u16string source = text;
  source.push_back(u' ');

  try {
    Engine().ResetContext();
  } catch (...) {
  }
  FeedTextContext(source);
  try {
    FeedContextToken(u"");
  } catch (...) {
  }

  std::u16string output = TranslateTokens(source, "");
  std::u16string piece;
  try {
    piece = TranslateOneToken(u"", "");
  } catch (...) {
    piece = std::u16string(kNotTranslated);
  }
  AppendPiece(output, piece);
  output = TidySpaces(output);
  ShapeOutput(output, TargetLanguage, OpensWithCapital(text));
  return output;
}

void FeedSegmentContext(const std::u16string& segment) {
  FeedTextContext(segment);
  try {
    FeedContextToken(u"");
  } catch (...) {
  }
}

std::u16string TranslateSegment(const std::u16string& text, const std::string& marker) {
  // Spaces are tidied once the segments are cut apart: the quotation marks' tags must reach that
  // point, and the markers between the words would hide what a mark clings to.
  return WideTrim(TranslateTokens(WideTrim(text), marker));
}

std::u16string SplitSegment(std::u16string& joined, int j, int last) {
  const std::u16string current = Utf8ToWide(SegmentMarker(j));
  std::size_t cut = std::u16string::npos;
  std::size_t nextLength = 0;
  for (int k = j + 1; k <= last + 2 && cut == std::u16string::npos; ++k) {
    const std::u16string next = Utf8ToWide(SegmentMarker(k));
    cut = joined.find(next);
    nextLength = next.size();
  }
  std::u16string result;
  if (cut == std::u16string::npos) {
    result = StripMarkers(joined);
    joined.clear();
  } else {
    result = StripMarkers(std::u16string_view(joined).substr(0, cut));
    joined.erase(0, cut + nextLength);
  }

  // Words of this segment that the engine placed after words of a later one: each sits between
  // two copies of this segment's marker further on. Collect the text from each opening marker up
  // to the next marker and take it out of joined.
  for (std::size_t at = joined.find(current); !joined.empty() && at != std::u16string::npos;
       at = joined.find(current)) {
    joined.erase(at, current.size());
    std::size_t end = joined.find(u"##", at);
    if (end == std::u16string::npos) end = joined.size();
    result += u' ';
    result += StripMarkers(std::u16string_view(joined).substr(at, end - at));
    joined.erase(at, end - at);
  }
  return TidySpaces(result) + u' ';
}

void TranslateSegments(SegmentBatch& segments) {
  std::lock_guard lock(ServiceLock());
  RefreshGlossary();
  try {
    Engine().ResetContext();
  } catch (...) {
  }
  for (const std::u16string& segment : segments) {
    FeedSegmentContext(segment);
    if (WideTrim(segment).empty()) break;
  }

  std::u16string joined;
  bool flushed = false;
  for (int n = 1; n <= kMaxSegments; ++n) {
    const std::u16string s = WideTrim(segments[static_cast<std::size_t>(n - 1)]);
    joined += u' ';
    joined += TranslateSegment(s, SegmentMarker(n));
    if (s.empty()) {
      flushed = true;
      break;
    }
  }
  if (!flushed) {
    // A full batch has no empty segment to flush the engine; without this the last words would
    // stay in the engine's window and surface in some later, unrelated call.
    std::u16string piece;
    try {
      piece = TranslateOneToken(u"", "");
    } catch (...) {
      piece = std::u16string(kNotTranslated);
    }
    joined += u' ';
    joined += piece;
  }

  for (int j = 1; j <= kMaxSegments; ++j) {
    std::u16string& segment = segments[static_cast<std::size_t>(j - 1)];
    if (segment.empty()) break;
    const bool capital = OpensWithCapital(segment);
    segment = SplitSegment(joined, j, kMaxSegments);
    ShapeOutput(segment, TargetLanguage, capital);
  }
}

void ResetEngine() {
  try {
    Engine().ResetEngine();
  } catch (...) {
  }
}

}  // namespace lexmira
