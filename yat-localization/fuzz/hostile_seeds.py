#!/usr/bin/env python3
"""Writes the two hostile resources of the output and select budgets into the
resource fuzzer's corpus (or the folder given):

  long_references.ftl  100 messages of 1.5 KB text, each referring to the next
                       two, so a formatting copies long texts a hundred times
  wide_selects.ftl     a select of 16,000 variants met a hundred times by each of
                       a hundred messages
"""
import pathlib
import sys

folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "corpus")

messages = 100
long_references = "".join(
    f"m{i} = {'long text ' * 150}{{ m{(i + 1) % messages} }} {{ m{(i + 2) % messages} }}\n" for i in range(messages)
)
(folder / "long_references.ftl").write_text(long_references)

variants = "".join(f"    [k{k}] v{k}\n" for k in range(16_000))
wide_selects = f'wide = {{ "none of them" ->\n{variants}   *[other] other\n}}\n' + "".join(
    f"r{i} = {'{ wide }' * 100}\n" for i in range(messages)
)
(folder / "wide_selects.ftl").write_text(wide_selects)
