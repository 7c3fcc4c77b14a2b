#!/usr/bin/python3
"""Writes space/db/helper/saslpreptables.cpp: what the SCRAM password
preparation needs of Unicode (the stringprep tables of its profile, and
NFKC's decompositions, combining classes and compositions), from Python's
unicodedata and stringprep. Code points that the profile refuses get no
decomposition: a password holding one is used unprepared.

Run with /usr/bin/python3 from the repository's root."""

import stringprep
import unicodedata

OUT = "space/db/helper/saslpreptables.cpp"
LAST = 0x10FFFF


def ranges(test):
    out, start = [], None
    for cp in range(LAST + 2):
        inside = cp <= LAST and test(cp)
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            out.append((start, cp - 1))
            start = None
    return out


def prohibited(cp):
    c = chr(cp)
    return (stringprep.in_table_a1(c) or stringprep.in_table_c12(c) or stringprep.in_table_c21_c22(c)
            or stringprep.in_table_c3(c) or stringprep.in_table_c4(c) or stringprep.in_table_c5(c)
            or stringprep.in_table_c6(c) or stringprep.in_table_c7(c) or stringprep.in_table_c8(c)
            or stringprep.in_table_c9(c))


def is_hangul_syllable(cp):
    return 0xAC00 <= cp <= 0xD7A3


def numbers(values, per_line=16):
    values = list(values)
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def range_table(name, table):
    flat = [v for pair in table for v in pair]
    return f"extern const std::uint32_t {name}[] = {{\n{numbers(flat)}\n}};\nextern const std::size_t {name}_size = {len(table)};\n"


def main():
    keep = [cp for cp in range(LAST + 1) if not (0xD800 <= cp <= 0xDFFF) and not prohibited(cp)]

    keys, starts, pool = [], [], []
    for cp in keep:
        if is_hangul_syllable(cp):
            continue
        full = unicodedata.normalize("NFKD", chr(cp))
        if full != chr(cp):
            keys.append(cp)
            starts.append(len(pool))
            pool.extend(ord(c) for c in full)
    starts.append(len(pool))

    classes = []
    for cp in range(LAST + 1):
        ccc = unicodedata.combining(chr(cp))
        if ccc == 0:
            continue
        if classes and classes[-1][1] == cp - 1 and classes[-1][2] == ccc:
            classes[-1][1] = cp
        else:
            classes.append([cp, cp, ccc])

    pairs = []
    for cp in range(LAST + 1):
        d = unicodedata.decomposition(chr(cp))
        if not d or d.startswith("<"):
            continue
        parts = [int(p, 16) for p in d.split()]
        if len(parts) == 2 and unicodedata.normalize("NFC", chr(parts[0]) + chr(parts[1])) == chr(cp):
            pairs.append((parts[0], parts[1], cp))
    pairs.sort()

    text = [
        f"// Made by tools/gen_saslprep_table.py from Python's unicodedata {unicodedata.unidata_version}"
        " and stringprep; do not edit.",
        "",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        "namespace dbhelper::saslprep_tables {",
        "",
        "// Stringprep C.1.2: spaces other than U+0020, mapped to it.",
        range_table("spaces", ranges(lambda cp: stringprep.in_table_c12(chr(cp)))),
        "// Stringprep B.1: mapped to nothing.",
        range_table("dropped", ranges(lambda cp: stringprep.in_table_b1(chr(cp)))),
        "// Unassigned (A.1) and prohibited (C.1.2 to C.9) code points.",
        range_table("prohibited", ranges(prohibited)),
        "// Bidirectional classes R and AL (D.1), and L (D.2).",
        range_table("right_to_left", ranges(lambda cp: stringprep.in_table_d1(chr(cp)))),
        range_table("left_to_right", ranges(lambda cp: stringprep.in_table_d2(chr(cp)))),
        "// Full compatibility decompositions: the code points of keys[i] are",
        "// pool[starts[i]] up to pool[starts[i + 1]]. Hangul syllables are computed.",
        f"extern const std::uint32_t decomposition_keys[] = {{\n{numbers(keys)}\n}};",
        f"extern const std::size_t decomposition_count = {len(keys)};",
        f"extern const std::uint16_t decomposition_starts[] = {{\n{numbers(starts)}\n}};",
        f"extern const std::uint32_t decomposition_pool[] = {{\n{numbers(pool)}\n}};",
        "",
        "// Canonical combining classes other than 0: first, last, class.",
        f"extern const std::uint32_t combining_classes[] = {{\n{numbers(v for c in classes for v in c)}\n}};",
        f"extern const std::size_t combining_class_count = {len(classes)};",
        "",
        "// Canonical compositions, sorted: first, second, composite.",
        f"extern const std::uint32_t compositions[] = {{\n{numbers((v for p in pairs for v in p), 15)}\n}};",
        f"extern const std::size_t composition_count = {len(pairs)};",
        "",
        "}  // namespace dbhelper::saslprep_tables",
        "",
    ]
    assert len(pool) < 65536
    with open(OUT, "w") as f:
        f.write("\n".join(text))


main()
