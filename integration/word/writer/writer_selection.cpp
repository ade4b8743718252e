// SPDX-License-Identifier: GPL-3.0-or-later
// The word processor behind WordSelection: LibreOffice Writer, reached over UNO through the named
// pipe Writer accepts connections on. This module alone links the UNO runtime; the program loads
// it at run time, so it still starts where LibreOffice is not installed.
//
// Positions are cursor steps from a paragraph's start. A step is one character (a code point) of
// the text, and one step each for a field, a footnote anchor or a frame anchored as a character;
// bookmarks and reference marks take none. The paragraph's text is read portion by portion, so
// those objects can be told apart from the user's characters: they read as U+0002 and mark a
// change of formatting, and a write-back never covers one.

#include <algorithm>
#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XMultiPropertyStates.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <optional>
#include <rtl/bootstrap.hxx>
#include <rtl/ustring.hxx>
#include <stdexcept>
#include <string>
#include <vector>

#include "integration/word/writer/writer_module.h"

namespace lexmira {

namespace {

namespace uno = ::com::sun::star::uno;
namespace beans = ::com::sun::star::beans;
namespace container = ::com::sun::star::container;
namespace text = ::com::sun::star::text;
using ::rtl::OString;
using ::rtl::OUString;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

// Where Debian installs LibreOffice; URE_BOOTSTRAP in the environment names another one.
constexpr char kFundamentalRc[] =
    "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc";
constexpr char16_t kObjectCharacter = u'\x0002';
constexpr sal_Int16 kLongestStep = 0x7fff;

OUString ToOUString(const std::u16string& s) {
  return OUString(reinterpret_cast<const sal_Unicode*>(s.data()), static_cast<sal_Int32>(s.size()));
}

std::u16string ToU16(const OUString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.getStr()),
                        static_cast<std::size_t>(s.getLength()));
}

std::string ToUtf8(const OUString& s) {
  const OString utf8 = OUStringToOString(s, RTL_TEXTENCODING_UTF8);
  return std::string(utf8.getStr(), static_cast<std::size_t>(utf8.getLength()));
}

std::int32_t CodePoints(const std::u16string& s) {
  std::int32_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF)
      ++i;
    ++count;
  }
  return count;
}

// UNO's exceptions are not std::exception; what crosses out of this module is.
[[noreturn]] void Fail(const uno::Exception& e) { throw std::runtime_error(ToUtf8(e.Message)); }

// The local UNO runtime, bootstrapped once for the process.
Reference<uno::XComponentContext> LocalContext() {
  static std::mutex mutex;
  static Reference<uno::XComponentContext> context;
  std::lock_guard<std::mutex> lock(mutex);
  if (!context.is()) {
    // The runtime finds its types and services through URE_BOOTSTRAP; when the environment does
    // not name an installation, it is Debian's.
    const char* configured = std::getenv("URE_BOOTSTRAP");
    if (configured == nullptr || *configured == '\0')
      ::rtl::Bootstrap::set("URE_BOOTSTRAP", OUString::createFromAscii(kFundamentalRc));
    context = ::cppu::defaultBootstrap_InitialComponentContext();
  }
  return context;
}

// How a text portion counts: as characters, as one object step, or as nothing.
enum class PortionKind { kText, kObject, kMark };

PortionKind KindOf(const OUString& type) {
  if (type == "Text") return PortionKind::kText;
  if (type == "Bookmark" || type == "ReferenceMark" || type == "DocumentIndexMark" ||
      type == "Redline" || type == "SoftPageBreak" || type == "Ruby" || type == "AnnotationEnd")
    return PortionKind::kMark;
  return PortionKind::kObject;
}

// What a range holds, portion by portion: its text with objects as U+0002, its length in steps,
// where in the text each step begins, and where objects and marks sit. Only ranges that begin
// where their paragraph begins are read so: Writer cuts the first portion of a range that starts
// inside a paragraph by UTF-16 units where its cursor counts characters, which goes wrong after a
// character beyond the basic plane.
struct RangeContents {
  std::u16string text;
  std::int32_t steps = 0;
  std::vector<std::size_t> stepOffsets;  // where in text each step begins
  std::vector<std::int32_t> objects;     // steps taken by an object
  std::vector<std::int32_t> marks;       // steps before which a mark sits
};

RangeContents ReadContents(const Reference<text::XTextRange>& range) {
  RangeContents contents;
  Reference<container::XEnumerationAccess> paragraphs(range, UNO_QUERY_THROW);
  Reference<container::XEnumeration> pe = paragraphs->createEnumeration();
  while (pe->hasMoreElements()) {
    Reference<container::XEnumerationAccess> paragraph(pe->nextElement(), UNO_QUERY);
    if (!paragraph.is()) continue;
    Reference<container::XEnumeration> portions = paragraph->createEnumeration();
    while (portions->hasMoreElements()) {
      Reference<beans::XPropertySet> portion(portions->nextElement(), UNO_QUERY);
      Reference<text::XTextRange> portionRange(portion, UNO_QUERY);
      if (!portion.is() || !portionRange.is()) continue;
      OUString type;
      portion->getPropertyValue("TextPortionType") >>= type;
      switch (KindOf(type)) {
        case PortionKind::kText: {
          const std::u16string s = ToU16(portionRange->getString());
          for (std::size_t i = 0; i < s.size(); ++i) {
            contents.stepOffsets.push_back(contents.text.size() + i);
            if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size()) ++i;
          }
          contents.text += s;
          contents.steps += CodePoints(s);
          break;
        }
        case PortionKind::kObject:
          contents.objects.push_back(contents.steps);
          contents.stepOffsets.push_back(contents.text.size());
          contents.text.push_back(kObjectCharacter);
          ++contents.steps;
          break;
        case PortionKind::kMark:
          contents.marks.push_back(contents.steps);
          break;
      }
    }
    break;  // one paragraph at most: the ranges read here never leave theirs
  }
  return contents;
}

void Step(const Reference<text::XTextCursor>& cursor, std::int32_t steps, bool expand) {
  while (steps > 0) {
    const auto step = static_cast<sal_Int16>(std::min<std::int32_t>(steps, kLongestStep));
    if (!cursor->goRight(step, expand)) throw std::runtime_error("the paragraph is shorter");
    steps -= step;
  }
}

// The character properties the mixed-formatting test looks at. CharCaseMap holds small caps and
// all caps, CharStrikeout single and double strike-through, CharEscapement sub- and superscript.
const uno::Sequence<OUString>& MixedTestProperties() {
  static const OUString list[] = {"CharWeight",    "CharPosture", "CharCaseMap",
                                  "CharStrikeout", "CharColor",   "CharEscapement",
                                  "CharUnderline", "CharHeight",  "CharFontName",
                                  "CharBackColor", "HyperLinkURL"};
  static const uno::Sequence<OUString> names(list, static_cast<sal_Int32>(std::size(list)));
  return names;
}

// The properties a run's formatting is made of: every writable character and hyperlink property
// a range has. Taken from the first range asked and kept.
const std::vector<OUString>& FormattingProperties(const Reference<beans::XPropertySet>& range) {
  static std::mutex mutex;
  static std::vector<OUString> names;
  std::lock_guard<std::mutex> lock(mutex);
  if (names.empty()) {
    const uno::Sequence<beans::Property> all = range->getPropertySetInfo()->getProperties();
    for (const beans::Property& p : all) {
      if ((p.Attributes & beans::PropertyAttribute::READONLY) != 0) continue;
      if (!(p.Name.startsWith("Char") || p.Name.startsWith("HyperLink"))) continue;
      if (p.Name == "CharLocale" || p.Name == "CharInteropGrabBag" || p.Name == "CharAutoStyleName")
        continue;
      names.push_back(p.Name);
    }
    std::sort(names.begin(), names.end());
  }
  return names;
}

uno::Sequence<OUString> ToSequence(const std::vector<OUString>& names) {
  return uno::Sequence<OUString>(names.data(), static_cast<sal_Int32>(names.size()));
}

class WriterParagraph : public WordParagraph {
 public:
  WriterParagraph(Reference<text::XText> text, Reference<text::XTextRange> paragraph,
                  std::int32_t start, std::int32_t end)
      : text_(std::move(text)), paragraph_(std::move(paragraph)), start_(start), end_(end) {}

  std::int32_t Start() override { return start_; }
  std::int32_t End() override { return end_; }

  std::u16string Text(std::int32_t start, std::int32_t end) override {
    if (end <= start) return {};
    try {
      const RangeContents& layout = CurrentLayout();
      if (start < 0 || end > layout.steps) throw std::runtime_error("beyond the paragraph");
      const std::size_t from = layout.stepOffsets[static_cast<std::size_t>(start)];
      const std::size_t to = end == layout.steps
                                 ? layout.text.size()
                                 : layout.stepOffsets[static_cast<std::size_t>(end)];
      return layout.text.substr(from, to - from);
    } catch (const uno::Exception& e) {
      Fail(e);
    }
  }

  bool Mixed(std::int32_t start, std::int32_t end) override {
    if (end <= start) return false;
    try {
      const RangeContents& layout = CurrentLayout();
      for (std::int32_t mark : layout.marks)
        if (mark > start && mark < end) return true;
      if (end - start > 1)
        for (std::int32_t object : layout.objects)
          if (object >= start && object < end) return true;
      Reference<beans::XPropertyState> states(Cursor(start, end), UNO_QUERY_THROW);
      const uno::Sequence<beans::PropertyState> got =
          states->getPropertyStates(MixedTestProperties());
      for (beans::PropertyState state : got)
        if (state == beans::PropertyState_AMBIGUOUS_VALUE) return true;
      return false;
    } catch (const uno::Exception& e) {
      Fail(e);
    }
  }

  std::int32_t Replace(std::int32_t start, std::int32_t end, const std::u16string& newText,
                       std::int32_t target) override {
    try {
      Reference<text::XTextCursor> cursor = Cursor(start, end);
      Reference<beans::XPropertySet> properties(cursor, UNO_QUERY_THROW);
      Reference<beans::XPropertyState> states(cursor, UNO_QUERY_THROW);
      Reference<beans::XMultiPropertySet> multi(cursor, UNO_QUERY_THROW);
      Reference<beans::XMultiPropertyStates> multiStates(cursor, UNO_QUERY_THROW);

      // Text put into a range takes the formatting of a neighbour at times (at a paragraph's
      // start, that of the text after it), so the run's own is read first and put back after.
      const std::vector<OUString>& names = FormattingProperties(properties);
      const uno::Sequence<beans::PropertyState> got = states->getPropertyStates(ToSequence(names));
      std::vector<OUString> set;
      std::vector<OUString> defaults;
      for (std::size_t i = 0; i < names.size(); ++i)
        (got[static_cast<sal_Int32>(i)] == beans::PropertyState_DEFAULT_VALUE ? defaults : set)
            .push_back(names[i]);
      const uno::Sequence<OUString> setNames = ToSequence(set);
      const uno::Sequence<uno::Any> values = multi->getPropertyValues(setNames);

      cursor->setString(ToOUString(newText));
      layout_.reset();
      // The cursor Writer leaves around the new text reaches back its length in UTF-16 units,
      // counted as characters: too far after a character beyond the basic plane. The new text is
      // taken anew by its own length in characters.
      const std::int32_t newEnd = start + CodePoints(newText);
      cursor = Cursor(start, newEnd);
      properties.set(cursor, UNO_QUERY_THROW);
      states.set(cursor, UNO_QUERY_THROW);
      multi.set(cursor, UNO_QUERY_THROW);
      multiStates.set(cursor, UNO_QUERY_THROW);

      try {
        multi->setPropertyValues(setNames, values);
      } catch (const uno::Exception&) {
        for (sal_Int32 i = 0; i < setNames.getLength(); ++i) {
          try {
            properties->setPropertyValue(setNames[i], values[i]);
          } catch (const uno::Exception&) {
          }
        }
      }
      try {
        multiStates->setPropertiesToDefault(ToSequence(defaults));
      } catch (const uno::Exception&) {
        for (const OUString& name : defaults) {
          try {
            states->setPropertyToDefault(name);
          } catch (const uno::Exception&) {
          }
        }
      }
      ::com::sun::star::lang::Locale locale;
      locale.Language = target == 1 ? OUString("en") : OUString("bg");
      locale.Country = target == 1 ? OUString("US") : OUString("BG");
      properties->setPropertyValue("CharLocale", uno::Any(locale));
      return newEnd;
    } catch (const uno::Exception& e) {
      Fail(e);
    }
  }

 private:
  Reference<text::XTextCursor> Cursor(std::int32_t start, std::int32_t end) {
    Reference<text::XTextCursor> cursor = text_->createTextCursorByRange(paragraph_->getStart());
    Step(cursor, start, false);
    Step(cursor, end - start, true);
    return cursor;
  }

  // The whole paragraph's text, objects and marks, read again after each write-back.
  const RangeContents& CurrentLayout() {
    if (!layout_) {
      Reference<text::XTextCursor> cursor = text_->createTextCursorByRange(paragraph_->getStart());
      Reference<text::XParagraphCursor> paragraphCursor(cursor, UNO_QUERY_THROW);
      paragraphCursor->gotoEndOfParagraph(true);
      layout_ = ReadContents(cursor.get());
    }
    return *layout_;
  }

  Reference<text::XText> text_;
  Reference<text::XTextRange> paragraph_;
  std::int32_t start_;
  std::int32_t end_;
  std::optional<RangeContents> layout_;
};

// A paragraph of the selection as found, before it is measured.
struct FoundParagraph {
  Reference<text::XText> text;
  Reference<text::XTextRange> paragraph;
  Reference<text::XTextRange> from;  // empty: the paragraph's start
  Reference<text::XTextRange> to;    // empty: the paragraph's end
};

bool Supports(const Reference<uno::XInterface>& object, const char* service) {
  Reference<::com::sun::star::lang::XServiceInfo> info(object, UNO_QUERY);
  return info.is() && info->supportsService(OUString::createFromAscii(service));
}

class WriterSelection : public WordSelection {
 public:
  explicit WriterSelection(const Reference<text::XTextDocument>& document) {
    Reference<::com::sun::star::frame::XModel> model(document, UNO_QUERY_THROW);
    Reference<::com::sun::star::frame::XController> controller = model->getCurrentController();
    Reference<::com::sun::star::view::XSelectionSupplier> supplier(controller, UNO_QUERY);
    if (!supplier.is()) return;
    Reference<container::XIndexAccess> ranges(supplier->getSelection(), UNO_QUERY);
    if (!ranges.is()) return;  // a frame, a picture or cells of a table: no text selected
    for (sal_Int32 i = 0; i < ranges->getCount(); ++i) {
      Reference<text::XTextRange> range(ranges->getByIndex(i), UNO_QUERY);
      if (range.is()) AddRange(range);
    }
  }

  std::int32_t ParagraphCount() override { return static_cast<std::int32_t>(found_.size()); }

  std::unique_ptr<WordParagraph> Paragraph(std::int32_t i) override {
    if (i < 1 || i > ParagraphCount()) return nullptr;
    const FoundParagraph& f = found_[static_cast<std::size_t>(i - 1)];
    try {
      // Both measured from the paragraph's start (see ReadContents).
      const std::int32_t start = f.from.is() ? Steps(f, f.paragraph->getStart(), f.from) : 0;
      Reference<text::XTextRange> to = f.to.is() ? f.to : f.paragraph->getEnd();
      const std::int32_t end = Steps(f, f.paragraph->getStart(), to);
      return std::make_unique<WriterParagraph>(f.text, f.paragraph, start, end);
    } catch (const uno::Exception& e) {
      Fail(e);
    }
  }

 private:
  static std::int32_t Steps(const FoundParagraph& f, const Reference<text::XTextRange>& from,
                            const Reference<text::XTextRange>& to) {
    Reference<text::XTextCursor> cursor = f.text->createTextCursorByRange(from);
    cursor->gotoRange(to, true);
    if (cursor->isCollapsed()) return 0;
    return ReadContents(cursor.get()).steps;
  }

  void AddRange(const Reference<text::XTextRange>& range) {
    Reference<text::XText> text = range->getText();
    Reference<text::XTextRangeCompare> compare(text, UNO_QUERY_THROW);
    Reference<text::XTextCursor> cursor = text->createTextCursorByRange(range);
    Reference<container::XEnumerationAccess> access(cursor, UNO_QUERY_THROW);
    Reference<container::XEnumeration> elements = access->createEnumeration();
    while (elements->hasMoreElements()) {
      Reference<uno::XInterface> element(elements->nextElement(), UNO_QUERY);
      if (Supports(element, "com.sun.star.text.TextTable")) {
        AddTable(Reference<text::XTextTable>(element, UNO_QUERY));
        continue;
      }
      Reference<text::XTextRange> paragraph(element, UNO_QUERY);
      if (!paragraph.is() || !Supports(element, "com.sun.star.text.Paragraph")) continue;
      FoundParagraph f{text, paragraph, {}, {}};
      // The first and the last paragraph are cut to the selection.
      if (compare->compareRegionStarts(paragraph, range) == 1) f.from = range->getStart();
      if (compare->compareRegionEnds(paragraph, range) == -1) f.to = range->getEnd();
      found_.push_back(std::move(f));
    }
  }

  void AddText(const Reference<text::XText>& text) {
    Reference<container::XEnumerationAccess> access(text, UNO_QUERY);
    if (!access.is()) return;
    Reference<container::XEnumeration> elements = access->createEnumeration();
    while (elements->hasMoreElements()) {
      Reference<uno::XInterface> element(elements->nextElement(), UNO_QUERY);
      if (Supports(element, "com.sun.star.text.TextTable")) {
        AddTable(Reference<text::XTextTable>(element, UNO_QUERY));
        continue;
      }
      Reference<text::XTextRange> paragraph(element, UNO_QUERY);
      if (paragraph.is() && Supports(element, "com.sun.star.text.Paragraph"))
        found_.push_back(FoundParagraph{text, paragraph, {}, {}});
    }
  }

  void AddTable(const Reference<text::XTextTable>& table) {
    if (!table.is()) return;
    const uno::Sequence<OUString> cells = table->getCellNames();
    for (const OUString& name : cells) {
      Reference<text::XText> cell(table->getCellByName(name), UNO_QUERY);
      if (cell.is()) AddText(cell);
    }
  }

  std::vector<FoundParagraph> found_;
};

// The text document the user works in: the current one, or else the first text document open.
Reference<text::XTextDocument> CurrentTextDocument(
    const Reference<uno::XComponentContext>& remote) {
  Reference<::com::sun::star::frame::XDesktop2> desktop =
      ::com::sun::star::frame::Desktop::create(remote);
  Reference<text::XTextDocument> document(desktop->getCurrentComponent(), UNO_QUERY);
  if (document.is()) return document;
  Reference<container::XEnumerationAccess> components(desktop->getComponents(), UNO_QUERY);
  if (!components.is()) return document;
  Reference<container::XEnumeration> all = components->createEnumeration();
  while (all->hasMoreElements() && !document.is()) document.set(all->nextElement(), UNO_QUERY);
  return document;
}

}  // namespace

}  // namespace lexmira

extern "C" LEXMIRA_WRITER_EXPORT lexmira::WordSelection* LexmiraWriterSelection(
    const char* connection, std::string* error) {
  using namespace lexmira;
  using ::rtl::OUString;
  namespace uno = ::com::sun::star::uno;
  namespace text = ::com::sun::star::text;
  using uno::Reference;
  using uno::UNO_QUERY_THROW;
  try {
    Reference<::com::sun::star::bridge::XUnoUrlResolver> resolver =
        ::com::sun::star::bridge::UnoUrlResolver::create(LocalContext());
    const OUString url =
        "uno:" + OUString::fromUtf8(connection) + ";urp;StarOffice.ComponentContext";
    Reference<uno::XComponentContext> remote(resolver->resolve(url), UNO_QUERY_THROW);
    Reference<text::XTextDocument> document = CurrentTextDocument(remote);
    if (!document.is()) {
      if (error != nullptr) *error = "no text document is open";
      return nullptr;
    }
    return new WriterSelection(document);
  } catch (const uno::Exception& e) {
    if (error != nullptr) *error = ToUtf8(e.Message);
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
  }
  return nullptr;
}
