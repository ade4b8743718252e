#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Builds and reads back Writer documents for the word-processor tests, through python3-uno.

  writer_doc.py build PIPE SPEC.json   a new text document from the description, selection made
  writer_doc.py dump PIPE              the current document as JSON on standard output
  writer_doc.py buttons PIPE           the titles of the add-on toolbar buttons, as JSON
  writer_doc.py macro PIPE             runs the "Преведи" button's macro
  writer_doc.py quit PIPE              ends that Writer

A description is {"paragraphs": [...], "select": [[p, offset], [p, offset]]}. A paragraph is a
list of runs [text, {"bold": true, ...}], or {"table": [[cell text, ...], ...]}, and a run may be
{"footnote": text}. Selection offsets count characters of the paragraph (a footnote anchor is
one); the paragraph index counts body paragraphs, a table counting as none.
"""
import json
import sys
import time

import uno
from com.sun.star.awt.FontWeight import BOLD, NORMAL
from com.sun.star.awt.FontSlant import ITALIC, NONE

FORMATS = {
    "bold": ("CharWeight", BOLD, NORMAL),
    "italic": ("CharPosture", ITALIC, NONE),
    "smallcaps": ("CharCaseMap", 4, 0),
    "strike": ("CharStrikeout", 1, 0),
    "underline": ("CharUnderline", 1, 0),
    "super": ("CharEscapement", 33, 0),
    "red": ("CharColor", 0xFF0000, -1),
    "big": ("CharHeight", 20.0, 12.0),
}


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + 90
    while True:
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if time.time() > deadline:
                raise
            time.sleep(0.3)


def desktop(ctx):
    return ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)


def put_runs(doc, text, cursor, runs):
    for run in runs:
        if isinstance(run, dict):
            note = doc.createInstance("com.sun.star.text.Footnote")
            text.insertTextContent(cursor, note, False)
            note.String = run["footnote"]
            continue
        words, formats = run[0], run[1] if len(run) > 1 else {}
        for name, (prop, on, off) in FORMATS.items():
            cursor.setPropertyValue(prop, on if formats.get(name) else off)
        text.insertString(cursor, words, False)


def build(pipe, spec_file):
    with open(spec_file, encoding="utf-8") as f:
        spec = json.load(f)
    doc = desktop(connect(pipe)).loadComponentFromURL("private:factory/swriter", "_blank", 0, ())
    text = doc.Text
    cursor = text.createTextCursor()
    body = []  # the body paragraphs, for the selection
    first = True  # no paragraph break is needed before the next paragraph
    for paragraph in spec["paragraphs"]:
        if not first and not isinstance(paragraph, dict):
            text.insertControlCharacter(cursor, 0, False)
        if isinstance(paragraph, dict):
            rows = paragraph["table"]
            table = doc.createInstance("com.sun.star.text.TextTable")
            table.initialize(len(rows), len(rows[0]))
            text.insertTextContent(cursor, table, False)
            for r, row in enumerate(rows):
                for c, cell in enumerate(row):
                    table.getCellByPosition(c, r).setString(cell)
            first = True  # the cursor stays in the empty paragraph after the table
            continue
        put_runs(doc, text, cursor, paragraph)
        first = False
    paragraphs = [p for p in iter_elements(text) if p.supportsService("com.sun.star.text.Paragraph")]
    (sp, so), (ep, eo) = spec["select"]
    selection = text.createTextCursorByRange(paragraphs[sp].Start)
    selection.goRight(so, False)
    end = text.createTextCursorByRange(paragraphs[ep].Start)
    end.goRight(eo, False)
    selection.gotoRange(end.Start, True)
    doc.CurrentController.select(selection)


def iter_elements(access):
    e = access.createEnumeration()
    while e.hasMoreElements():
        yield e.nextElement()


def portions(paragraph):
    out = []
    for p in iter_elements(paragraph):
        kind = p.TextPortionType
        if kind not in ("Text", "Footnote"):
            continue
        out.append({
            "text": p.String if kind == "Text" else "[footnote:%s]" % p.Footnote.String,
            "bold": p.CharWeight > 100.0,
            "italic": p.CharPosture != NONE,
            "smallcaps": p.CharCaseMap == 4,
            "strike": p.CharStrikeout == 1,
            "underline": p.CharUnderline == 1,
            "super": p.CharEscapement > 0,
            "red": p.CharColor == 0xFF0000,
            "big": p.CharHeight > 15.0,
            "language": p.CharLocale.Language,
        })
    return out


def dump(pipe):
    doc = desktop(connect(pipe)).CurrentComponent
    result = []
    for element in iter_elements(doc.Text):
        if element.supportsService("com.sun.star.text.TextTable"):
            result.append({"table": [element.getCellByName(n).String
                                     for n in element.CellNames]})
        else:
            result.append(portions(element))
    json.dump(result, sys.stdout, ensure_ascii=False)


def buttons(pipe):
    ctx = connect(pipe)
    provider = ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.configuration.ConfigurationProvider", ctx)
    path = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    path.Name, path.Value = "nodepath", "/org.openoffice.Office.Addons/AddonUI/OfficeToolBar"
    bars = provider.createInstanceWithArguments(
        "com.sun.star.configuration.ConfigurationAccess", (path,))
    titles = []
    for name in bars.ElementNames:
        bar = bars.getByName(name)
        titles += [bar.getByName(button).Title for button in bar.ElementNames]
    json.dump(titles, sys.stdout, ensure_ascii=False)


def macro(pipe):
    ctx = connect(pipe)
    factory = ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.script.provider.MasterScriptProviderFactory", ctx)
    script = factory.createScriptProvider("").getScript(
        "vnd.sun.star.script:Lexmira.Request.TranslateMacro?language=Basic&location=application")
    script.invoke((), (), ())


def quit(pipe):
    try:
        desktop(connect(pipe)).terminate()
    except Exception:
        pass  # the bridge goes down with the office


if __name__ == "__main__":
    command, pipe = sys.argv[1], sys.argv[2]
    if command == "build":
        build(pipe, sys.argv[3])
    elif command == "dump":
        dump(pipe)
    elif command == "buttons":
        buttons(pipe)
    elif command == "macro":
        macro(pipe)
    elif command == "quit":
        quit(pipe)
