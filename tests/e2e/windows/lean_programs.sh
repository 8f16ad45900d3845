#!/usr/bin/env bash
# The Windows programs link none of the C++ library's locales, streams, file system or
# shortest-form floating-point conversions, which would more than treble their size: every
# path goes through the Win32 wide calls and the portable UTF-16 conversion instead.
# Run by CTest: lean_programs.sh NM PROGRAM... (the unstripped programs, whose symbols nm lists).
set -u
nm=$1
shift
heavy='std::locale::|std::filesystem::|std::basic_ios<|std::ios_base::|std::codecvt<'
heavy+='|std::to_chars\(char\*, char\*, (float|double|long double)'
heavy+='|std::from_chars\(char const\*, char const\*, (float|double|long double)'
failures=0
for program in "$@"; do
    found=$("$nm" -C "$program" | grep -E "$heavy" | sed -E 's/^[0-9a-f ]+[A-Za-z] //' | sort -u)
    if [ -n "$found" ]; then
        echo "FAIL: $(basename "$program") links $(wc -l <<<"$found") such symbols, as:"
        head -5 <<<"$found" | sed 's/^/  /'
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] || exit 1
echo "no locale, stream, file system or floating to_chars code in $*"
