# SPDX-License-Identifier: GPL-3.0-or-later

"""English morphology: the forms of nouns, verbs and adjectives.

Apertium's English analyser tags the forms of its lemmas; WordNet's exception lists give the
irregular forms of the rest; regular forms follow the spelling rules below. WordNet's index files
say which single-word lemmas exist in which part of speech.
"""

import re
from collections import defaultdict

from bg_morph import Paradigm

WORD = re.compile(r"^[a-z]+(?:-[a-z]+)*$")
VOWELS = "aeiou"

PLURAL = ("pl",)
PRESENT_3SG = ("en_present", "p3", "sg")
PAST = ("en_past",)
PAST_PART = ("en_past_part",)
ING = ("en_ing",)
COMPARATIVE = ("comp",)
SUPERLATIVE = ("sup",)

WORDNET_POS = {"noun": "noun", "verb": "verb", "adj": "adj", "adv": "adv"}


def s_form(word):
    """The plural of a noun or the third person singular of a verb."""
    if word.endswith(("s", "x", "z", "ch", "sh")):
        return word + "es"
    if len(word) > 1 and word.endswith("y") and word[-2] not in VOWELS:
        return word[:-1] + "ies"
    if word.endswith("o") and len(word) > 1 and word[-2] not in VOWELS:
        return word + "es"
    return word + "s"


def ed_form(word):
    if word.endswith("e"):
        return word + "d"
    if len(word) > 1 and word.endswith("y") and word[-2] not in VOWELS:
        return word[:-1] + "ied"
    return word + "ed"


def ing_form(word):
    if word.endswith("ie"):
        return word[:-2] + "ying"
    if word.endswith("e") and not word.endswith(("ee", "ye", "oe")) and len(word) > 2:
        return word[:-1] + "ing"
    return word + "ing"


def read_index(lines):
    """Single-word lemmas of a WordNet index file, in file order."""
    out = []
    for line in lines:
        if line.startswith(" ") or not line.strip():
            continue
        lemma = line.split(" ", 1)[0]
        if WORD.match(lemma):
            out.append(lemma)
    return out


def read_exceptions(lines):
    """{lemma: [irregular forms]} of a WordNet exception list."""
    out = defaultdict(list)
    for line in lines:
        fields = line.split()
        if len(fields) >= 2 and WORD.match(fields[0]):
            for lemma in fields[1:]:
                if WORD.match(lemma) and fields[0] not in out[lemma]:
                    out[lemma].append(fields[0])
    return out


APERTIUM_KEYS = {
    ("n", "pl"): PLURAL,
    ("vblex", "pres", "p3", "sg"): PRESENT_3SG,
    ("vblex", "past"): PAST,
    ("vblex", "pp"): PAST_PART,
    ("vblex", "pprs"): ING,
    ("adj", "sint", "comp"): COMPARATIVE,
    ("adj", "sint", "sup"): SUPERLATIVE,
    ("adj", "comp"): COMPARATIVE,
    ("adj", "sup"): SUPERLATIVE,
}
APERTIUM_POS = {"n": "noun", "vblex": "verb", "adj": "adj", "adv": "adv"}


def read_apertium(pairs):
    """{(lemma, pos): {key: [forms]}} of Apertium's common nouns, verbs, adjectives and adverbs."""
    from apertium import split_analysis

    out = defaultdict(lambda: defaultdict(list))
    for surface, analysis in pairs:
        parsed = split_analysis(analysis)
        if parsed is None:
            continue
        lemma, tags = parsed
        if not tags or tags[0] not in APERTIUM_POS or "acr" in tags:
            continue
        lemma = lemma.lower()
        surface = surface.lower()
        if not WORD.match(lemma) or not WORD.match(surface):
            continue
        pos = APERTIUM_POS[tags[0]]
        forms = out[(lemma, pos)]
        key = APERTIUM_KEYS.get(tuple(t for t in tags if t not in ("ger", "subs")))
        if key is not None and surface not in forms[key]:
            forms[key].append(surface)
        elif key is None:
            forms.setdefault((), [])
    return out


def _split_irregular_verb(lemma, forms):
    """Past and past participle of an irregular verb from its unlabelled exception forms."""
    past, part, ing = [], [], []
    for f in forms:
        if f.endswith("ing") and not lemma.endswith("ing"):
            ing.append(f)
        else:
            (part if f.endswith(("en", "wn", "ne", "un")) and len(forms) > 1 else past).append(f)
    if not past and part:
        past = list(part)
    if not part and past:
        part = list(past)
    return past, part, ing


def paradigm(lemma, pos, apertium_forms=None, exceptions=()):
    """The paradigm of one English lemma: Apertium's forms first, then WordNet's irregular ones,
    then the spelling rules."""
    known = apertium_forms or {}
    forms = []

    def add(key, candidates):
        for f in candidates:
            if f != lemma or key in (PAST, PAST_PART):
                if (f, key) not in forms:
                    forms.append((f, key))

    if pos == "noun":
        add(PLURAL, known.get(PLURAL) or list(exceptions) or [s_form(lemma)])
    elif pos == "verb":
        past, part, ing = _split_irregular_verb(lemma, exceptions)
        add(PRESENT_3SG, known.get(PRESENT_3SG) or [s_form(lemma)])
        add(PAST, known.get(PAST) or past or [ed_form(lemma)])
        add(PAST_PART, known.get(PAST_PART) or part or [ed_form(lemma)])
        add(ING, known.get(ING) or ing or [ing_form(lemma)])
    elif pos in ("adj", "adv"):
        comp = list(known.get(COMPARATIVE, []))
        sup = list(known.get(SUPERLATIVE, []))
        for f in exceptions:
            (sup if f.endswith("st") else comp).append(f)
        add(COMPARATIVE, comp)
        add(SUPERLATIVE, sup)
    return Paradigm(lemma, pos, (), forms, "apertium" if known else "wordnet")
