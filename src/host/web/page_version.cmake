# Writes the page's service worker with a version made from the page's
# files, so that any change to them is a new version for the browsers that
# keep the page offline.
#   cmake -DPAGE_DIR=<built page> -DTEMPLATE=<sw.js.in> -P page_version.cmake
set(hashes "")
foreach(file index.html style.css page.js icon.svg zebo.js zebo.wasm)
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 ZEBO_PAGE_VERSION)
configure_file(${TEMPLATE} ${PAGE_DIR}/sw.js @ONLY)
