# What a program is made of, from its GNU ld link map: the bytes of code and data each library
# (or object file) brought in, largest first, debugging sections left out; the C++ library's
# part also by member, as that is where a stray locale or stream would show.
# awk -f bench/link_map_sizes.awk PROGRAM.map (run by bench/windows_measure.sh)
/^Linker script and memory map/ { mapped = 1; next }
!mapped { next }
# A section alone on its line: its address, size and file follow on the next.
/^ [.][^ ]*$/ { pending = $1; next }
/^ [.][^ ]* +0x[0-9a-f]+ +0x[0-9a-f]+ / { take($1, $3, $4); pending = ""; next }
pending != "" && /^ +0x[0-9a-f]+ +0x[0-9a-f]+ / { take(pending, $2, $3); pending = ""; next }
{ pending = "" }

function take(section, size, file,    bytes, library) {
    if (section ~ /^[.]debug/) return
    bytes = strtonum_hex(size)
    if (bytes == 0) return
    library = file
    sub(/.*\//, "", library)
    if (library ~ /^libstdc\+\+[.]a\(/) members[library] += bytes
    sub(/\(.*/, "", library)
    libraries[library] += bytes
    total += bytes
}

function strtonum_hex(text,    value, at, digit) {
    value = 0
    for (at = 3; at <= length(text); ++at) {
        digit = index("0123456789abcdef", substr(text, at, 1)) - 1
        value = value * 16 + digit
    }
    return value
}

END {
    printf "  %9d bytes in all\n", total
    for (name in libraries) printf "  %9d  %s\n", libraries[name], name | "sort -rn | head -12"
    close("sort -rn | head -12")
    print "  of libstdc++.a, the largest members:"
    for (name in members) printf "  %9d  %s\n", members[name], name | "sort -rn | head -6"
    close("sort -rn | head -6")
}
