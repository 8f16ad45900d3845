# A page of docs/ as plain text, for a folder without the source: headings underlined, the marks
# of code and emphasis taken out, a link to another page named by its place in the source, tables
# in aligned columns. Run by tools/windows_package.sh for the Windows page:
# awk -v source=docs/windows.md -f tools/markdown_text.awk docs/windows.md
function plain(text,    link, label, target, place) {
    while (match(text, /\[[^]]*\]\([^)]*\)/)) {
        link = substr(text, RSTART, RLENGTH)
        label = substr(link, 2, index(link, "](") - 2)
        target = substr(link, index(link, "](") + 2)
        target = substr(target, 1, length(target) - 1)
        sub(/#.*/, "", target)
        place = label
        if (target ~ /\.md$/) {
            place = "docs/" target
            if (label != target) place = label " (" place ")"
        }
        text = substr(text, 1, RSTART - 1) place substr(text, RSTART + RLENGTH)
    }
    gsub(/\*\*|`/, "", text)
    return text
}

function underline(text, mark,    line) {
    line = text
    gsub(/./, mark, line)
    print text
    print line
}

# Characters rather than bytes: UTF-8's continuation bytes take no column.
function width(text) {
    gsub(/[\200-\277]/, "", text)
    return length(text)
}

function flush_table(    row, column, line, cell) {
    for (row = 1; row <= rows; ++row) {
        line = ""
        for (column = 1; column <= columns[row]; ++column) {
            cell = cells[row, column]
            line = line cell
            if (column < columns[row]) line = line sprintf("%*s", widths[column] - width(cell) + 2, "")
        }
        sub(/ +$/, "", line)
        print line
    }
    rows = 0
    delete widths
}

BEGIN { if (source != "") print "(" source " of the runes source, as plain text)\n" }
/^\|/ {
    if ($0 ~ /^\|[-| :]*\|$/) next  # the line under a table's head
    count = split(substr($0, 2, length($0) - 2), parts, "|")
    ++rows
    columns[rows] = count
    for (column = 1; column <= count; ++column) {
        cell = plain(parts[column])
        gsub(/^ +| +$/, "", cell)
        cells[rows, column] = cell
        if (width(cell) > widths[column]) widths[column] = width(cell)
    }
    next
}
rows > 0 { flush_table() }
/^# / { underline(plain(substr($0, 3)), "="); next }
/^## / { underline(plain(substr($0, 4)), "-"); next }
{ print plain($0) }
END { if (rows > 0) flush_table() }
