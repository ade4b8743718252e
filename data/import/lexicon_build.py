#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Builds the English-Bulgarian data set from Debian's open dictionaries and our own files.

    lexicon_build.py --data DATA_DIR --out WORK_DIR [--datac DATAC --program-dir DIR]

1. Reads the sources (see sources.py) into a neutral intermediate form under WORK_DIR/intermediate:
   the tagged paradigms of both languages, the English-Bulgarian translations with their sense
   order and confidence, the WordNet hypernyms.
2. Writes the compiler's source files into WORK_DIR/source: our hand-written attributes.tsv and the
   other texts of DATA_DIR, the generated inflexions.*.tsv, words.*.tsv, collocations.tsv and
   relations.tsv.
3. With --datac, compiles them into PROGRAM_DIR/DATA.

The output depends only on the inputs: every collection is walked in a fixed order.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import lexicon  # noqa: E402
import sources  # noqa: E402


def log(message, started=[time.time()]):  # noqa: B006 - a start time shared by every call
    print("lexicon: %6.1fs %s" % (time.time() - started[0], message), flush=True)


def copy_hand_written(data_dir, source_dir):
    """Our hand-written compiler sources: the attribute table and every source the other parts of
    the data set keep in DATA_DIR (the grammar, the interface texts)."""
    shutil.copy(os.path.join(data_dir, "lexicon", "attributes.tsv"), source_dir)
    for name in ("rules.tsv",):
        for folder in ("", "grammar"):
            path = os.path.join(data_dir, folder, name)
            if os.path.isfile(path):
                shutil.copy(path, source_dir)
    interface = os.path.join(data_dir, "interface")
    if os.path.isdir(interface):
        shutil.copytree(interface, os.path.join(source_dir, "interface"), dirs_exist_ok=True)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", required=True, help="the repository's data/ folder")
    parser.add_argument("--out", required=True, help="work folder for the generated files")
    parser.add_argument("--root", default="/", help="where the Debian packages are installed")
    parser.add_argument("--datac", help="lexmira-datac; compile when given")
    parser.add_argument("--program-dir", help="where DATA/ is written")
    parser.add_argument("--stamp", help="file touched when everything succeeded")
    args = parser.parse_args(argv)

    intermediate = os.path.join(args.out, "intermediate")
    source_dir = os.path.join(args.out, "source")
    for d in (intermediate, source_dir):
        if os.path.isdir(d):
            shutil.rmtree(d)
        os.makedirs(d)

    paths = sources.Paths(args.root)
    missing = paths.missing()
    if missing:
        sys.exit("lexicon: missing source files (run scripts/setup.sh): " + ", ".join(missing))

    build = lexicon.Build(paths, args.data, log)
    build.read_all()
    build.write_intermediate(intermediate)
    copy_hand_written(args.data, source_dir)
    build.write_sources(source_dir)
    build.finish_intermediate()
    log("sources written to " + source_dir)

    if args.datac:
        if not args.program_dir:
            sys.exit("lexicon: --datac needs --program-dir")
        subprocess.run([args.datac, source_dir, args.program_dir], check=True)
        log("compiled into " + os.path.join(args.program_dir, "DATA"))
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("built\n")


if __name__ == "__main__":
    main()
