# Writes the site's service worker from sw.js.in: the files it caches with their SHA-256 (so that
# it keeps no file of another build) and a cache name that changes whenever any of them does, so a
# new build replaces the old one in every browser.
# Run by web/CMakeLists.txt: cmake -DSITE=DIR -DFILES=a;b -DTEMPLATE=sw.js.in -DOUTPUT=sw.js -P
set(digests "")
set(RUNES_CACHED_FILES "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND RUNES_CACHED_FILES "    [\"${file}\", \"${digest}\"],\n")
endforeach()
string(SHA256 whole "${digests}")
string(SUBSTRING ${whole} 0 16 RUNES_CACHE_VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
