# Writes the page's service worker with the list of the page's files and a
# version made from them, so that any change to them is a new version for
# the browsers that keep the page offline.
#   cmake -DPAGE_DIR=<built page> -DFILES=<file;file...> -DTEMPLATE=<sw.js.in>
#         -P page_version.cmake
set(hashes "")
set(ZEBO_PAGE_FILES "'./'")
foreach(file ${FILES})
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND hashes ${hash})
  string(APPEND ZEBO_PAGE_FILES ", '${file}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 ZEBO_PAGE_VERSION)
configure_file(${TEMPLATE} ${PAGE_DIR}/sw.js @ONLY)
