# SPDX-License-Identifier: GPL-3.0-or-later

"""English proper names from the Debian word list (wamerican), each with its Bulgarian spelling.

The word list marks proper names by their capital. A name whose lower-case form is a common
English word ("Will", "Mark") is left to the dictionaries: only a word that WordNet's corpus
meets fewer than COMMON_COUNT times becomes a name. The Bulgarian spelling follows the English
letters by the usual correspondences ("Tom" → "том", "John" → "джон", "Sharon" → "шарон", "Kate"
→ "кейт"); the
dictionaries' own names ("Paris" → "париж") come first."""

import re

COMMON_COUNT = 3
NAME = re.compile(r"^[A-Z][a-z]{1,14}$")

# Longest spellings first: "sch" before "sh" before "s".
_SPELLINGS = [
    ("sch", "ш"), ("tch", "ч"), ("ough", "оу"),
    ("sh", "ш"), ("ch", "ч"), ("zh", "ж"), ("th", "т"), ("ph", "ф"), ("ck", "к"), ("qu", "кв"),
    ("kh", "х"), ("ts", "ц"), ("oo", "у"), ("ee", "и"), ("ea", "и"), ("ay", "ей"), ("ey", "ей"),
    ("oh", "о"), ("aw", "о"), ("ew", "ю"), ("ie", "и"), ("ai", "ей"),
    ("a", "а"), ("b", "б"), ("c", "к"), ("d", "д"), ("e", "е"), ("f", "ф"), ("g", "г"), ("h", "х"),
    ("i", "и"), ("j", "дж"), ("k", "к"), ("l", "л"), ("m", "м"), ("n", "н"), ("o", "о"), ("p", "п"),
    ("q", "к"), ("r", "р"), ("s", "с"), ("t", "т"), ("u", "у"), ("v", "в"), ("w", "у"), ("x", "кс"),
    ("y", "и"), ("z", "з"),
]
_VOWELS = set("aeiouy")
# A vowel before one consonant and a silent final "e" (or "es") is long: "Kate" → "кейт",
# "Mike" → "майк", "Jones" → "джоунс", "Luke" → "люк" ("у" after "r" and "j": "Bruce" → "брус").
_LONG = {"a": "ей", "i": "ай", "y": "ай", "o": "оу", "u": "ю", "e": "и"}


# An unstressed last syllable is written as Bulgarian papers write it: "Johnson" → "джонсън",
# "Clinton" → "клинтън", "Walker" → "уокър", "Summers" → "съмърс".
_UNSTRESSED_ENDINGS = [("son", "сън"), ("ton", "тън"), ("ers", "ърс"), ("er", "ър")]
# "al" before "k" is "о": "Walker" → "уокър", "Talbot" keeps its "л".
_SPELLINGS_BEFORE = [("alk", "ок")]


def bulgarian_spelling(name):
    """The Bulgarian letters of an English name, in lower case."""
    word = name.lower()
    for latin, cyrillic in _UNSTRESSED_ENDINGS:
        stem = word[:-len(latin)]
        if word.endswith(latin) and len(stem) >= 3 and any(c in _VOWELS for c in stem):
            return _spell(stem) + cyrillic
    return _spell(word)


def _spell(word):
    out = []
    i = 0
    while i < len(word):
        rest = word[i:]
        # "c" before e, i, y is "с"; "y" before a vowel is "й"; a final "e" after a consonant is
        # silent; a doubled letter is written once.
        if rest[0] == "c" and len(rest) > 1 and rest[1] in "eiy":
            out.append("с")
            i += 1
            continue
        if rest[0] == "y" and len(rest) > 1 and rest[1] in _VOWELS:
            out.append("й")
            i += 1
            continue
        if rest in ("e", "es") and i > 1 and word[i - 1] not in _VOWELS:
            if rest == "es":
                out.append("с")
            break
        if _long_vowel(word, i):
            out.append("у" if rest[0] == "u" and i > 0 and word[i - 1] in "rj" else _LONG[rest[0]])
            i += 1
            continue
        # "ee" and "ea" before a consonant: "Reed" → "рийд", "Dean" → "дийн"; at the end "и".
        if rest[:2] in ("ee", "ea") and len(rest) > 2 and rest[2] not in _VOWELS:
            out.append("ий")
            i += 2
            continue
        if i > 0 and rest[0] == word[i - 1] and rest[0] not in _VOWELS:
            i += 1
            continue
        for latin, cyrillic in _SPELLINGS_BEFORE + _SPELLINGS:
            if rest.startswith(latin):
                out.append(cyrillic)
                i += len(latin)
                break
        else:
            i += 1
    return "".join(out)


def is_bulgarian_surname(spelling):
    """Whether a spelling ends as a Bulgarian surname does ("иванов", "петрова", "ковачев")."""
    return spelling.lower().endswith(("ов", "ев", "ова", "ева"))


def latin_to_cyrillic_ending(name):
    """The ending of an English name in the letters is_bulgarian_surname reads ("Petrov" →
    "ов"), so that a Slavic name spelt in Latin letters counts as a surname too."""
    word = name.lower()
    for latin, cyrillic in (("ova", "ова"), ("eva", "ева"), ("ov", "ов"), ("ev", "ев"), ("off", "ов")):
        if word.endswith(latin):
            return cyrillic
    return ""


def _long_vowel(word, i):
    """Whether the vowel at i is long by a silent final "e": one consonant, then "e" or "es"
    ending the word, and no vowel just before ("Kate", but not "Louise")."""
    if word[i] not in _LONG or (i > 0 and word[i - 1] in _VOWELS):
        return False
    tail = word[i + 1:]
    return (len(tail) in (2, 3) and tail[0] not in _VOWELS and tail[0] not in "wxy"
            and tail[1:] in ("e", "es"))


# The official Latin transliteration of Bulgarian, for Bulgarian names the dictionaries do not
# translate ("Пловдив" → "Plovdiv", "Мери" → "Meri").
_LATIN = {"а": "a", "б": "b", "в": "v", "г": "g", "д": "d", "е": "e", "ж": "zh", "з": "z", "и": "i",
          "й": "y", "к": "k", "л": "l", "м": "m", "н": "n", "о": "o", "п": "p", "р": "r", "с": "s",
          "т": "t", "у": "u", "ф": "f", "х": "h", "ц": "ts", "ч": "ch", "ш": "sh", "щ": "sht",
          "ъ": "a", "ь": "y", "ю": "yu", "я": "ya"}


def latin_spelling(name):
    """The Latin letters of a Bulgarian name, in lower case ("" if it has other letters)."""
    out = []
    for c in name.lower():
        if c not in _LATIN:
            return ""
        out.append(_LATIN[c])
    return "".join(out)


def read_names(text, common):
    """(name, Bulgarian spelling) of the word list's names; common(lower-case word) says whether
    a word is too common to be read as a name."""
    out = []
    for line in text.splitlines():
        word = line.strip()
        if not NAME.match(word) or common(word.lower()):
            continue
        spelling = bulgarian_spelling(word)
        if spelling:
            out.append((word, spelling))
    return out
