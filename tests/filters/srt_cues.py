#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Reads a SubRip file with Debian's python3-srt, a parser that is none of ours, and prints one
line per subtitle: its number, start, end and how many lines its text has. Exits with 1 when the
file is no valid SubRip.

usage: srt_cues.py FILE ENCODING
"""
import sys

import srt


def main():
    path, encoding = sys.argv[1], sys.argv[2]
    # Universal newlines: CR LF, LF and CR alone all read as LF.
    with open(path, encoding=encoding, newline=None) as f:
        text = f.read()
    try:
        subtitles = list(srt.parse(text))
    except srt.SRTParseError as e:
        print("not SubRip: %s" % e, file=sys.stderr)
        return 1
    for s in subtitles:
        print("%d\t%s\t%s\t%d" % (s.index, srt.timedelta_to_srt_timestamp(s.start),
                                  srt.timedelta_to_srt_timestamp(s.end),
                                  len(s.content.split("\n"))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
