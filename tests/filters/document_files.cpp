// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/filters/document_files.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lexmira::testing {

// Builds small documents in memory, packs and unpacks them with libzip, and hands them to outside
// programs. The document functions return ordered name and content pairs; MakeZip turns such a
// list into package bytes in the same order, and ReadZip turns bytes back into a map, where the
// order is lost. WriteTempFile puts bytes on disk so that RunCommand can start a tool on them.
// Tests pick entries by their index and replace exact snippets of the text, so a change to a
// fixture's order or wording has to be matched there.
std::string MakeZip(const ZipEntries& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Opening hands this source to the archive, and zip_close gives up the archive's reference. The
  // extra one taken here keeps the buffer alive so the finished bytes can be read afterwards.
  zip_source_keep(target);
  zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : entries) {
    // The last argument, 0, leaves the memory with the caller: libzip reads content in place when
    // the archive is closed, so entries must stay unchanged until then.
    zip_source_t* part = zip_source_buffer(zip, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), part, ZIP_FL_ENC_UTF_8);
    // Compression is set per entry, by the index zip_file_add returned. Only the method is chosen
    // by name; that the entry comes first depends on its place in the list.
    if (name == "mimetype")
      zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // The package is written here, so its size can be asked for only after this call.
  zip_close(zip);
  std::string bytes;
  zip_stat_t stat;
  zip_stat_init(&stat);
  zip_source_stat(target, &stat);
  // A source has to be open before it can be read, and this also starts the reading at the first
  // byte.
  zip_source_open(target);
  bytes.resize(static_cast<std::size_t>(stat.size));
  zip_source_read(target, bytes.data(), stat.size);
  zip_source_close(target);
  // Gives back the reference kept above, which frees the buffer; bytes already holds its own copy.
  zip_source_free(target);
  zip_error_fini(&error);
  return bytes;
}

std::map<std::string, std::string> ReadZip(const std::string& bytes) {
  std::map<std::string, std::string> entries;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  // A null source skips the open, so both failures meet in the one check below.
  zip_t* zip = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) {
    // A failed open leaves the source with the caller, so it is freed here. After a successful
    // open the archive owns it, and zip_discard below releases it.
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&error);
    return entries;
  }
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    // Sized to the uncompressed length, so one read can fill it.
    std::string content(static_cast<std::size_t>(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (file != nullptr) {
      zip_fread(file, content.data(), stat.size);
      zip_fclose(file);
    }
    // The name belongs to the archive and is copied into the map while that is still open. Of two
    // entries with one name, the later wins.
    entries[stat.name] = content;
  }
  // Closes without writing anything back, as the archive was only read.
  zip_discard(zip);
  zip_error_fini(&error);
  return entries;
}

// The script holds a bare < and a quoted sentence, neither of which is page text, and the
// attributes come unquoted, in single and in double quotes. A filter that wrote the page afresh
// from a parsed tree would lose such details, and the test compares the result as a whole string.
const char* const kPage =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head><meta charset=\"utf-8\"><title>Garden</title>\n"
    "<script>var s = \"do not translate\"; if (a < b) {}</script>\n"
    "<style>p > a { color: red }</style></head>\n"
    "<body>\n"
    "<p class=intro>The man reads <a href=\"book.html?a=1&amp;b=2\">a good book</a> in the "
    "garden.</p>\n"
    "<p>Cats &amp; dogs<br>sleep here. <img src=\"cat.png\" alt=\"A black cat\"></p>\n"
    "<!-- a comment, not text -->\n"
    "<ul><li title='First'>Water</li><li>|</li></ul>\n"
    "</body>\n"
    "</html>\n";

namespace {

constexpr const char* kWordNamespace =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// root comes without its prefix: "hdr" gives an element w:hdr. body goes in as it stands, so its
// special characters must already be escaped.
std::string WordPart(const std::string& root, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:" + root + " " +
         kWordNamespace + ">" + body + "</w:" + root + ">";
}

}  // namespace

ZipEntries WordDocument() {
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
      "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
      "</Types>";
  // Leads from the package to its main part. Ids are local to each relationships file, so this
  // rId1 and the one in documentRels do not clash.
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
  // Targets are relative to the word folder. rId2 is the id that the section properties of the
  // document name for their header.
  const std::string documentRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/footnotes\" Target=\"footnotes.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/header\" Target=\"header1.xml\"/></Relationships>";
  // The first sentence is cut into runs. The two after the bold one share a formatting and are
  // parted only by a proofErr mark, so they form one piece, "book in the garden.". The last
  // paragraph holds a field instruction but no w:t, and yields no unit.
  const std::string document = WordPart(
      "document",
      "<w:body>"
      "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>"
      "<w:r><w:t xml:space=\"preserve\">The man reads </w:t></w:r>"
      "<w:r><w:rPr><w:b/></w:rPr><w:t>a good</w:t></w:r>"
      "<w:r><w:t xml:space=\"preserve\"> book in </w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
      "<w:r><w:t>the garden.</w:t></w:r>"
      "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/>"
      "</w:r></w:p>"
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
      "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
      "<w:tr><w:tc><w:p><w:r><w:t>Water</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>Bread &amp; milk</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE "
      "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/></w:sectPr>"
      "</w:body>");
  // The id matches the footnoteReference in the document. The leading space is part of the text
  // and has to survive translation.
  const std::string footnotes = WordPart(
      "footnotes",
      "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
      "<w:r><w:t xml:space=\"preserve\"> A note on the book.</w:t></w:r></w:p></w:footnote>");
  // The first two runs have no formatting and join to "The header", while the italic one stays a
  // piece of its own.
  const std::string header =
      WordPart("hdr",
               "<w:p><w:r><w:t>The</w:t></w:r><w:r><w:t xml:space=\"preserve\"> header </w:t></w:r>"
               "<w:r><w:rPr><w:i/></w:rPr><w:t>text</w:t></w:r></w:p>");
  // The tests reach the document, the footnotes and the header as entries 3, 4 and 5, so new
  // entries belong at the end.
  return {{"[Content_Types].xml", types},
          {"_rels/.rels", rels},
          {"word/_rels/document.xml.rels", documentRels},
          {"word/document.xml", document},
          {"word/footnotes.xml", footnotes},
          {"word/header1.xml", header},
          {"docProps/app.xml", "<?xml version=\"1.0\"?><Properties/>"}};
}

ZipEntries OpenDocumentText() {
  // Shared by the content and the styles. The version attribute rides along, and the string ends
  // without a space because each use closes the tag straight after it.
  const std::string namespaces =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
      "office:version=\"1.2\"";
  // The note sits inside the paragraph, yet its text is a unit of its own and comes before the
  // paragraph's. The text:s element stands for a space and splits "in the" from "garden.", and the
  // citation number is not translated.
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + namespaces +
      "><office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\">"
      "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
      "<office:body><office:text>"
      "<text:h text:outline-level=\"1\">The garden</text:h>"
      "<text:p>The man reads <text:span text:style-name=\"T1\">a good</text:span> book"
      "<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1"
      "</text:note-citation><text:note-body><text:p>A note on the book.</text:p></text:note-body>"
      "</text:note> in the<text:s/>garden.</text:p>"
      "<table:table table:name=\"Table1\"><table:table-column table:number-columns-repeated=\"2\"/>"
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Water</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>Bread &amp; milk"
      "</text:p></table:table-cell></table:table-row></table:table>"
      "</office:text></office:body></office:document-content>";
  // The page header is kept with the master page here and not in the content, so a filter has to
  // visit both parts.
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + namespaces +
      "><office:automatic-styles><style:page-layout style:name=\"pm1\"/></office:automatic-styles>"
      "<office:master-styles><style:master-page style:name=\"Standard\" "
      "style:page-layout-name=\"pm1\"><style:header><text:p>The header</text:p></style:header>"
      "</style:master-page></office:master-styles></office:document-styles>";
  const std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      "manifest:version=\"1.2\">"
      "<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";
  return {{"mimetype", "application/vnd.oasis.opendocument.text"},
          {"content.xml", content},
          {"styles.xml", styles},
          {"META-INF/manifest.xml", manifest}};
}

namespace {

// Title and body are pasted in unescaped and must be well-formed XML. The title counts as text
// too, so a chapter whose heading repeats it yields the same unit twice.
std::string Chapter(const std::string& title, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n"
         "<head><title>" +
         title + "</title></head>\n<body>\n" + body + "\n</body>\n</html>\n";
}

}  // namespace

ZipEntries TwoChapterBook() {
  const std::string container =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
      "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
      "media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
  // Paths are relative to this file's folder, and %20 stands for the space in the entry name
  // "chapter 1.xhtml". The spine lists just the two chapters, so they are translated before the
  // contents page. The identifier is the same string as dtb:uid in the ncx part; change both
  // together.
  const std::string opf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">"
      "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<dc:identifier id=\"id\">urn:uuid:8d4c2a4e-1f1b-4f55-9a3c-2b6f0a1c9e01</dc:identifier>"
      "<dc:title>Two Walks</dc:title><dc:language>en</dc:language>"
      "<meta property=\"dcterms:modified\">2024-01-01T00:00:00Z</meta></metadata>"
      "<manifest>"
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
      "properties=\"nav\"/>"
      "<item id=\"c1\" href=\"text/chapter%201.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"c2\" href=\"text/chapter2.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"css\" href=\"book.css\" media-type=\"text/css\"/>"
      "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
      "</manifest><spine toc=\"ncx\"><itemref idref=\"c1\"/><itemref "
      "idref=\"c2\"/></spine></package>";
  const std::string nav =
      Chapter("Contents",
              "<nav xmlns:epub=\"http://www.idpf.org/2007/ops\" epub:type=\"toc\"><ol>"
              "<li><a href=\"text/chapter%201.xhtml\">The river</a></li>"
              "<li><a href=\"text/chapter2.xhtml\">The hill</a></li></ol></nav>");
  const std::string first =
      Chapter("The river", "<h1>The river</h1>\n<p>The water is <em>very</em> cold today.</p>");
  // This link is relative to the text folder, hence no text/ before it, unlike the links in the
  // contents page.
  const std::string second =
      Chapter("The hill",
              "<h1>The hill</h1>\n<p>We walk to the <a href=\"chapter%201.xhtml\">old</a> "
              "house.</p>");
  // The table of contents of EPUB 2 readers, which EPUB 3 books still carry.
  const std::string ncx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head>"
      "<meta name=\"dtb:uid\" content=\"urn:uuid:8d4c2a4e-1f1b-4f55-9a3c-2b6f0a1c9e01\"/>"
      "</head><docTitle><text>Two Walks</text></docTitle><navMap>"
      "<navPoint id=\"p1\" playOrder=\"1\"><navLabel><text>The river</text></navLabel>"
      "<content src=\"text/chapter%201.xhtml\"/></navPoint>"
      "<navPoint id=\"p2\" playOrder=\"2\"><navLabel><text>The hill</text></navLabel>"
      "<content src=\"text/chapter2.xhtml\"/></navPoint></navMap></ncx>";
  return {{"mimetype", "application/epub+zip"},
          {"META-INF/container.xml", container},
          {"OEBPS/content.opf", opf},
          {"OEBPS/nav.xhtml", nav},
          {"OEBPS/text/chapter 1.xhtml", first},
          {"OEBPS/text/chapter2.xhtml", second},
          {"OEBPS/book.css", "p { margin: 0 }\n"},
          {"OEBPS/toc.ncx", ncx}};
}

// Returns -1 both when the pipe cannot be opened, leaving *output as it was, and when the command
// ends by a signal. Standard error is not collected unless the command redirects it, as with 2>&1.
int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  const int status = pclose(pipe);
  // Replaces what *output held, and does so for a failing command too, so a test can show its
  // report.
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Any status but 0 counts as absent, including -1 from RunCommand. name enters the shell line as
// it stands, so it has to be a plain program name.
bool HaveProgram(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  // The process id keeps test programs that run side by side out of each other's files. Within one
  // process, a second call with the same name overwrites the first file.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lexmira-docfilters-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / name).string();
  // Binary mode keeps the bytes as they are. The stream closes when the function returns, so the
  // caller finds the file written out.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace lexmira::testing
