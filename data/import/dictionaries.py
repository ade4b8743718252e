# SPDX-License-Identifier: GPL-3.0-or-later

"""The bilingual and monolingual word lists: FreeDict's English-Bulgarian dictionary (dictd
format), bgoffice's computer terms (code page 1251, NUL-separated entries), WordNet's hypernyms and
mythes-bg's parts of speech.

A translation is (English headword, part of speech, sense number, rank within the sense,
Bulgarian text, source); sense and rank order give the weights later.
"""

import re
import unicodedata
from collections import defaultdict, namedtuple

Translation = namedtuple("Translation", "english pos sense rank bulgarian source gloss")
Translation.__new__.__defaults__ = ("",)

STRESS_MARKS = "\u0301\u0300"
CYRILLIC = re.compile("[а-яА-ЯѝЍ]")
LATIN = re.compile("[A-Za-z]")

FREEDICT_POS = {
    "n": "noun", "adj": "adj", "v": "verb", "pn": "name", "adv": "adv",
    "interjection": "interj", "preposition": "prep", "pronoun": "pron",
    "conjunction": "conj", "determiner": "det", "numeral": "numeral", "particle": "particle",
}
BGOFFICE_POS = {"n": "noun", "v": "verb", "adj": "adj", "adv": "adv", "prep": "prep",
                "pron": "pron", "conj": "conj", "int": "interj"}


def strip_stress(text):
    """Text without stress marks; "ѝ" becomes "и", which the tokenizer reads as a letter."""
    decomposed = unicodedata.normalize("NFD", text)
    kept = "".join(c for c in decomposed if c not in STRESS_MARKS)
    return unicodedata.normalize("NFC", kept).replace("ѝ", "и").replace("Ѝ", "И")


def _split_top_level(text, separators=",;/"):
    """Pieces of text between separators outside parentheses."""
    out, depth, current = [], 0, []
    for c in text:
        if c in "([":
            depth += 1
        elif c in ")]":
            depth = max(0, depth - 1)
        if c in separators and depth == 0:
            out.append("".join(current))
            current = []
        else:
            current.append(c)
    out.append("".join(current))
    return out


_PAREN = re.compile(r"\([^()]*\)|\[[^\[\]]*\]")
# FreeDict links a word of a translation to its own entry: "[[съ́бота]] и [[неде́ля]]",
# "[[Земя|Земя́та]]" (the entry, then the text shown). The text stays; only other brackets are
# notes.
_LINK = re.compile(r"\[\[(?:[^\[\]|]*\|)?([^\[\]|]*)\]\]")
_LABEL = re.compile(r"^(?:[а-яА-Я]{1,6}\.\s*)+")
_SPACES = re.compile(r"\s+")


def clean_bulgarian(text):
    """A translation as a dictionary entry: no notes in parentheses, no domain labels ("ез.",
    "мат."), no stress marks, single spaces; "" when nothing Bulgarian is left."""
    text = _LINK.sub(r"\1", strip_stress(text))
    while True:
        stripped = _PAREN.sub(" ", text)
        if stripped == text:
            break
        text = stripped
    text = _SPACES.sub(" ", text).strip(" .;:-")
    unlabelled = _LABEL.sub("", text).strip(" .;:-")
    # Abbreviations are not labels: what "т. е." and "пр. н. е." leave is one letter, no word.
    if unlabelled != text and len(unlabelled) < 2:
        return ""
    text = unlabelled
    # A sub-sense number left after the translation ("акне 2.").
    text = _TRAILING_NUMBER.sub("", text + ".").strip(" .;:-")
    if not text or LATIN.search(text) or not CYRILLIC.search(text) or "?" in text:
        return ""
    return text


def read_dictd(index_lines, dict_text):
    """[(headword, entry text)] of a dictd database; offsets and lengths are base 64."""
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    value = {c: i for i, c in enumerate(alphabet)}

    def b64(s):
        n = 0
        for c in s:
            n = n * 64 + value[c]
        return n

    raw = dict_text.encode("utf-8") if isinstance(dict_text, str) else dict_text
    out = []
    for line in index_lines:
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 3 or fields[0].startswith("00database"):
            continue
        start, length = b64(fields[1]), b64(fields[2])
        out.append((fields[0], raw[start:start + length].decode("utf-8")))
    return out


_HEAD = re.compile(r"^(.*?)(?:\s+/.*)?\s+<([^<>]+)>\s*$")
_SENSE = re.compile(r"^(\d+)\.\s*(.*)$")
_TRAILING_NUMBER = re.compile(r"\s+\d+\.\s*$")


def parse_freedict_entry(text):
    """(headword, pos, [([translations of sense 1], gloss), …]) of one FreeDict entry, or None.

    An entry is a head line ("run /ɹʌn/ <v>"), then either one line of translations and its
    English gloss, or numbered senses ("1. тека́") each followed by its gloss lines. A sense
    number alone on its line (" 3.") opens a sub-sense without translations."""
    lines = [l for l in text.split("\n")]
    if not lines:
        return None
    m = _HEAD.match(lines[0])
    if not m:
        return None
    headword, pos = m.group(1).strip(), m.group(2).strip()
    body = [l for l in lines[1:] if l.strip()]
    senses = []  # [translation line, gloss lines]
    if body and _SENSE.match(body[0].strip()):
        for line in body:
            s = _SENSE.match(line.strip())
            if s and line[:1].isdigit():
                senses.append([_TRAILING_NUMBER.sub("", s.group(2)), []])
            elif senses and not s:
                senses[-1][1].append(line.strip())
    elif body:
        senses.append([body[0], [l.strip() for l in body[1:]]])
    out = []
    for sense, gloss in senses:
        items = []
        for piece in _split_top_level(sense, ","):
            t = clean_bulgarian(piece)
            if t and t not in items:
                items.append(t)
        out.append((items, " ".join(gloss)))
    return headword, pos, out


def read_freedict(index_lines, dict_text):
    out = []
    for _, text in read_dictd(index_lines, dict_text):
        parsed = parse_freedict_entry(text)
        if parsed is None:
            continue
        headword, pos, senses = parsed
        if pos not in FREEDICT_POS:
            continue
        for s, (items, gloss) in enumerate(senses):
            for r, item in enumerate(items):
                out.append(Translation(headword, FREEDICT_POS[pos], s, r, item, "freedict", gloss))
    return out


_BG_POS_LINE = re.compile(r"^\(([a-z]+)\)\s*(.*)$")


def read_bgoffice(data):
    """Translations of bgoffice's computer terms. An entry is the English term, a line with its
    part of speech in parentheses, then the translations: numbered senses, "; term translation"
    sub-entries, and further parts of speech on lines of their own ("(v) адресирам")."""
    text = data.decode("cp1251") if isinstance(data, bytes) else data
    out = []
    for entry in text.split("\0"):
        lines = [l.strip() for l in entry.split("\n") if l.strip()]
        if len(lines) < 2:
            continue
        headword = lines[0]
        pos = None
        sense = 0
        for line in lines[1:]:
            m = _BG_POS_LINE.match(line)
            if m:
                pos = BGOFFICE_POS.get(m.group(1))
                line = m.group(2)
                sense = 0
                if not line:
                    continue
            line = re.sub(r"^\d+\.\s*", "", line)
            chunks = _split_top_level(line, ";")
            _add_bgoffice(out, headword, pos or "noun", sense, chunks[0])
            for chunk in chunks[1:]:
                chunk = chunk.strip()
                c = CYRILLIC.search(chunk)
                if not c or c.start() == 0:
                    continue
                term = chunk[: c.start()].strip()
                if term and not CYRILLIC.search(term):
                    # A sub-entry is a phrase built on the term: a noun phrase unless a verb's.
                    sub_pos = pos if pos == "verb" or " " not in term else "noun"
                    _add_bgoffice(out, term, sub_pos or "noun", 0, chunk[c.start():])
            sense += 1
    return out


def _add_bgoffice(out, headword, pos, sense, text):
    rank = 0
    for piece in _split_top_level(text, ",/"):
        t = clean_bulgarian(piece)
        if t:
            out.append(Translation(headword, pos, sense, rank, t, "bgoffice"))
            rank += 1


def read_thesaurus_pos(lines):
    """{word: part of speech} from mythes-bg: every headword and synonym under a (същ.), (прил.),
    (гл.) or (нар.) line. A word met under two parts of speech keeps the first."""
    names = {"(същ.)": "noun", "(прил.)": "adj", "(гл.)": "verb", "(нар.)": "adv",
             "(предл.)": "prep", "(съюз)": "conj", "(частица)": "particle", "(межд.)": "interj"}
    out = {}
    head = None
    for line in lines:
        line = line.rstrip("\n")
        fields = line.split("|")
        if len(fields) == 2 and fields[1].isdigit():
            head = fields[0]
            continue
        pos = names.get(fields[0])
        if pos is None:
            continue
        for w in ([head] if head else []) + fields[1:]:
            w = w.strip()
            if w and " " not in w:
                out.setdefault(w, pos)
    return out


# WordNet: each synset of data.POS with its words and its hypernyms ("@" and "@i" pointers).
Synset = namedtuple("Synset", "offset pos words hypernyms gloss")


def read_wordnet_data(lines, pos_letter):
    out = {}
    for line in lines:
        if line.startswith(" ") or not line.strip():
            continue
        fields = line.split(" ")
        offset = fields[0]
        word_count = int(fields[3], 16)
        words = [fields[4 + 2 * i].lower() for i in range(word_count)]
        i = 4 + 2 * word_count
        pointer_count = int(fields[i])
        hypernyms = []
        for p in range(pointer_count):
            symbol, target, tpos = fields[i + 1 + 4 * p], fields[i + 2 + 4 * p], fields[i + 3 + 4 * p]
            if symbol in ("@", "@i") and tpos == pos_letter:
                hypernyms.append(target)
        gloss = line.split("|", 1)[1].strip() if "|" in line else ""
        out[offset] = Synset(offset, pos_letter, words, hypernyms, gloss)
    return out


def read_wordnet_index(lines):
    """{lemma: [synset offsets, most frequent sense first]} of a WordNet index file."""
    out = {}
    for line in lines:
        if line.startswith(" ") or not line.strip():
            continue
        fields = line.split()
        lemma = fields[0]
        synset_count = int(fields[2])
        out[lemma] = fields[-synset_count:]
    return out


def read_wordnet_counts(lines):
    """{(lemma, part of speech): how often its senses were tagged in WordNet's corpus}, from
    cntlist.rev ("house%1:06:00:: 1 157"): how common a word is in each part of speech."""
    names = {"1": "noun", "2": "verb", "3": "adj", "4": "adv", "5": "adj"}
    out = {}
    for line in lines:
        fields = line.split()
        if len(fields) != 3 or "%" not in fields[0]:
            continue
        lemma, _, key = fields[0].partition("%")
        pos = names.get(key[:1])
        if pos and fields[2].isdigit():
            k = (lemma.replace("_", " "), pos)
            out[k] = out.get(k, 0) + int(fields[2])
    return out


def read_wordnet_sense_counts(lines):
    """{(lemma, part of speech, sense number): tag count} from cntlist.rev; the sense number is
    the synset's place in the lemma's list in the index file, counted from 1."""
    names = {"1": "noun", "2": "verb", "3": "adj", "4": "adv", "5": "adj"}
    out = {}
    for line in lines:
        fields = line.split()
        if len(fields) != 3 or "%" not in fields[0] or not fields[1].isdigit() or not fields[2].isdigit():
            continue
        lemma, _, key = fields[0].partition("%")
        pos = names.get(key[:1])
        if pos:
            k = (lemma.replace("_", " "), pos, int(fields[1]))
            out[k] = out.get(k, 0) + int(fields[2])
    return out


# FreeDict's other dictionaries into Bulgarian, each with its English one: a Bulgarian word that
# an English word reaches through several of these languages is the common translation.
PIVOT_LANGUAGES = ("deu", "fra", "pol", "fin", "ell")
_PIVOT_NOTES = re.compile(r"\[[^\[\]]*\]|<[^<>]*>|\{[^{}]*\}|\([^()]*\)|/[^/]*/")
_PIVOT_NUMBER = re.compile(r"^\s*(?:[IVX]+\.|\d+\.)\s*")


def _pivot_pieces(entry):
    """The words and short phrases of a dictd entry's lines after its head line, lower case,
    without notes, pronunciations and sense numbers. Gloss lines come along; they rarely name a
    word of the other dictionary."""
    out = set()
    for line in entry.split("\n")[1:]:
        line = _PIVOT_NUMBER.sub("", _PIVOT_NOTES.sub(" ", line))
        for piece in re.split(r"[,;]", line):
            piece = _SPACES.sub(" ", piece).strip(" .:-").lower()
            if piece and len(piece) <= 40 and not piece.startswith(("see", "synonyms")):
                out.add(piece)
    return out


def read_pivot(english_index, english_text, bulgarian_index, bulgarian_text):
    """{English headword: {Bulgarian translation}} through one other language: the English
    dictionary's words of that language, looked up in its Bulgarian dictionary."""
    into_bulgarian = defaultdict(set)
    for headword, entry in read_dictd(bulgarian_index, bulgarian_text):
        for line in entry.split("\n")[1:]:
            if not CYRILLIC.search(line):
                continue
            line = _SENSE.sub(r"\2", line.strip())
            for piece in _split_top_level(_TRAILING_NUMBER.sub("", line), ","):
                t = clean_bulgarian(piece).lower()
                if t:
                    into_bulgarian[headword.strip().lower()].add(t)
    out = defaultdict(set)
    for headword, entry in read_dictd(english_index, english_text):
        english = headword.strip().lower()
        for piece in _pivot_pieces(entry):
            out[english] |= into_bulgarian.get(piece, set())
    return out
