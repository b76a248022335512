# Fails when a header in HEADERS declares a hook (a free function
# Set...Handler(), Set...Source() or Set...Ports() through which tests stand in
# for the system or the user) that FIXTURE never calls. Run by the build: cmake -DFIXTURE=... -DHEADERS=... -P
file(READ ${FIXTURE} fixture)
foreach(header IN LISTS HEADERS)
  file(STRINGS "${header}" declarations REGEX "^void Set[A-Za-z]+(Handler|Source|Ports)\\(")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "Set[A-Za-z]+" hook "${declaration}")
    string(FIND "${fixture}" "${hook}(" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${header} declares the hook ${hook}: install and restore it in ${FIXTURE}")
    endif()
  endforeach()
endforeach()
