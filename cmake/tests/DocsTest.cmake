cmake_minimum_required(VERSION 3.25)
# Runs the pages' check on small trees made here, one fault each, then on the
# repository itself (ROOT).
include("${CMAKE_CURRENT_LIST_DIR}/../TempFolder.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../DocsCheck.cmake")
quillmoor_temp_folder(work quillmoor-docs)

# tree(<name> <problem expected or "">): checks the tree <name> under the
# work folder and fails unless the expected problem is among those found (or,
# when none is expected, unless nothing is found).
function(tree name expected)
  quillmoor_docs_problems("${work}/${name}" problems)
  if((expected AND NOT expected IN_LIST problems) OR (NOT expected AND problems))
    quillmoor_temp_folder_fail("${work}" "${name}: expected \"${expected}\", found \"${problems}\"")
  endif()
endfunction()

# A sound tree: pages everywhere, links to a file, a folder, an anchor of a
# file, the page's own anchor and an outside address; a build tree and a
# hidden folder need no page.
function(sound name)
  foreach(folder a platform platform/x build .hidden docs)
    file(MAKE_DIRECTORY "${work}/${name}/${folder}")
  endforeach()
  file(WRITE "${work}/${name}/build/CMakeCache.txt" "")
  file(WRITE "${work}/${name}/a/File.h" "")
  file(WRITE "${work}/${name}/a/README.md" "[the file](File.h), [up](../platform/x/README.md#links)\n")
  file(WRITE "${work}/${name}/platform/README.md" "[x](x/) and [home](https://example.org/a)\n")
  file(WRITE "${work}/${name}/platform/x/README.md" "## Links\n[here](#links)\n")
  file(WRITE "${work}/${name}/docs/README.md" "[map](architecture.md)\n")
  file(WRITE "${work}/${name}/docs/architecture.md" "[a](../a/README.md), [x](../platform/x/README.md)\n")
endfunction()

sound(sound)
tree(sound "")

sound(no-page)
file(REMOVE "${work}/no-page/platform/x/README.md")
tree(no-page "platform/x/ has no README.md")

sound(new-folder)
file(MAKE_DIRECTORY "${work}/new-folder/b")
tree(new-folder "b/ has no README.md")

sound(broken-map-link)
file(APPEND "${work}/broken-map-link/docs/architecture.md" "the walk passes [`Gone.cpp`](../a/Gone.cpp)\n")
tree(broken-map-link "docs/architecture.md links ../a/Gone.cpp, which does not exist")

sound(broken-deep-link)
file(MAKE_DIRECTORY "${work}/broken-deep-link/a/sub")
file(WRITE "${work}/broken-deep-link/a/sub/README.md" "[anchor of a lost file](Lost.h#top)\n")
tree(broken-deep-link "a/sub/README.md links Lost.h#top, which does not exist")

sound(long-map)
string(REPEAT "a line\n" 401 long)
file(APPEND "${work}/long-map/docs/architecture.md" "${long}")
tree(long-map "docs/architecture.md has 402 lines, more than 400: move the details to the folders' pages")

quillmoor_docs_problems("${ROOT}" problems)
if(problems)
  list(JOIN problems "\n  " listed)
  quillmoor_temp_folder_fail("${work}" "the code's pages:\n  ${listed}")
endif()
file(REMOVE_RECURSE "${work}")
