#!/usr/bin/env bash
# Makes the page's fonts: subsets of DejaVu Sans and Noto Sans CJK KR holding
# the characters the game's texts use (its tables, scenes, settings and code),
# so the page downloads tens of kilobytes instead of the whole collections.
# Usage: fonts.sh OUT_DIR. Skips the work when the character set is unchanged.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:?usage: fonts.sh OUT_DIR}
mkdir -p "$out"
chars="$out/chars.txt"
python3 - "$chars.new" <<'PY'
import pathlib, sys
seen = set(chr(c) for c in range(0x20, 0x7f))
seen.update('\u00a0\u00b7\u00d7\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u2190\u2191\u2192\u2193\u25b6\u2605\u2606')
for root in ('assets', 'src'):
    for p in pathlib.Path(root).rglob('*'):
        if p.is_file() and p.suffix in ('.csv', '.json', '.txt', '.cpp', '.h'):
            seen.update(ch for ch in p.read_text(encoding='utf-8', errors='ignore') if ord(ch) >= 0xa0)
open(sys.argv[1], 'w', encoding='utf-8').write(''.join(sorted(seen)))
PY
if [ -f "$chars" ] && cmp -s "$chars" "$chars.new" && [ -f "$out/NotoSansKR-Bold.otf" ]; then
  rm -f "$chars.new"
  exit 0
fi
mv "$chars.new" "$chars"
noto=/usr/share/fonts/opentype/noto
dejavu=/usr/share/fonts/truetype/dejavu
sub() { pyftsubset "$1" --text-file="$chars" --output-file="$2" --no-hinting --layout-features='' "${@:3}"; }
sub "$dejavu/DejaVuSans.ttf" "$out/DejaVuSans.ttf"
sub "$dejavu/DejaVuSans-Bold.ttf" "$out/DejaVuSans-Bold.ttf"
sub "$noto/NotoSansCJK-Regular.ttc" "$out/NotoSansKR-Regular.otf" --font-number=1
sub "$noto/NotoSansCJK-Bold.ttc" "$out/NotoSansKR-Bold.otf" --font-number=1
