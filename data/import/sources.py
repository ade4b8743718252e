# SPDX-License-Identifier: GPL-3.0-or-later

"""Where the Debian packages put the sources of the data set."""

import os

FILES = {
    "freedict_index": ("dict-freedict-eng-bul", "usr/share/dictd/freedict-eng-bul.index"),
    "freedict_dict": ("dict-freedict-eng-bul", "usr/share/dictd/freedict-eng-bul.dict.dz"),
    "bgoffice": ("bgoffice-computer-terms", "usr/share/bgoffice/computer-terms.dat"),
    "hunspell_aff": ("hunspell-bg", "usr/share/hunspell/bg_BG.aff"),
    "hunspell_dic": ("hunspell-bg", "usr/share/hunspell/bg_BG.dic"),
    "wbulgarian": ("wbulgarian", "usr/share/dict/bulgarian"),
    "apertium_bul": ("apertium-mkd-bul", "usr/share/apertium/apertium-mkd-bul/bul-mkd.automorf.bin"),
    "apertium_mkd_bul": ("apertium-mkd-bul", "usr/share/apertium/apertium-mkd-bul/mkd-bul.automorf.bin"),
    "apertium_mkd_bul_bil": ("apertium-mkd-bul", "usr/share/apertium/apertium-mkd-bul/mkd-bul.autobil.bin"),
    "apertium_eng": ("apertium-mkd-eng", "usr/share/apertium/apertium-mkd-eng/eng-mkd.automorf.bin"),
    "apertium_mkd_eng": ("apertium-mkd-eng", "usr/share/apertium/apertium-mkd-eng/mkd-eng.automorf.bin"),
    "apertium_mkd_eng_bil": ("apertium-mkd-eng", "usr/share/apertium/apertium-mkd-eng/mkd-eng.autobil.bin"),
    "wordnet": ("wordnet-base", "usr/share/wordnet"),
    "mythes": ("mythes-bg", "usr/share/mythes/th_bg_BG_v2.dat"),
    "wamerican": ("wamerican", "usr/share/dict/american-english"),
}
# FreeDict's dictionaries from English into other languages and from those into Bulgarian.
for _lang in ("deu", "fra", "pol", "fin", "ell"):
    for _pair in ("eng-" + _lang, _lang + "-bul"):
        for _ext, _key in (("index", "index"), ("dict.dz", "dict")):
            FILES["freedict_%s_%s" % (_pair.replace("-", "_"), _key)] = (
                "dict-freedict-" + _pair, "usr/share/dictd/freedict-%s.%s" % (_pair, _ext))


class Paths:
    def __init__(self, root="/"):
        self.root = root

    def __getattr__(self, name):
        if name not in FILES:
            raise AttributeError(name)
        return os.path.join(self.root, FILES[name][1])

    def missing(self):
        return sorted({"%s (%s)" % (FILES[k][1], FILES[k][0]) for k in FILES
                       if not os.path.exists(getattr(self, k))})
