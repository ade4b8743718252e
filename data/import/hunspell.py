# SPDX-License-Identifier: GPL-3.0-or-later

"""Reading a hunspell dictionary: the suffix rules of the .aff file and the stems of the .dic file.

Only what the Bulgarian dictionary uses is read: SFX rules (single-letter flags) whose conditions
are regular-expression classes of the word end. A rule applies to a stem that ends with its strip
text and matches its condition; the form is the stem without the strip text plus the added text.
"""

import re
from collections import namedtuple

Rule = namedtuple("Rule", "flag strip add condition")


def _condition_regex(condition):
    return None if condition == "." else re.compile("(?:" + condition + ")$")


class Affixes:
    def __init__(self, rules):
        self.rules = {}  # flag -> [Rule]
        self._conditions = {}
        for rule in rules:
            self.rules.setdefault(rule.flag, []).append(rule)
            self._conditions[rule.condition] = _condition_regex(rule.condition)

    def applies(self, rule, stem):
        if rule.strip and not stem.endswith(rule.strip):
            return False
        if len(stem) <= len(rule.strip):
            return False  # hunspell never strips a whole word
        regex = self._conditions[rule.condition]
        return regex is None or regex.search(stem) is not None

    def forms(self, stem, flags):
        """[(rule, form)] for every rule of the flags that applies to the stem, in file order."""
        out = []
        for flag in flags:
            for rule in self.rules.get(flag, ()):
                if self.applies(rule, stem):
                    out.append((rule, stem[: len(stem) - len(rule.strip)] + rule.add))
        return out


def read_affixes(lines):
    rules = []
    for line in lines:
        fields = line.split()
        if len(fields) >= 5 and fields[0] == "SFX":
            _, flag, strip, add, condition = fields[:5]
            strip = "" if strip == "0" else strip
            add = "" if add == "0" else add.split("/")[0]
            rules.append(Rule(flag, strip, add, condition))
    return Affixes(rules)


def read_dictionary(lines):
    """[(word, flags)] in file order; the first line (the count) is skipped."""
    out = []
    for i, line in enumerate(lines):
        line = line.strip()
        if not line or (i == 0 and line.isdigit()):
            continue
        word, _, flags = line.partition("/")
        out.append((word, flags))
    return out
