# libgcrypt and libgpg-error: Debian's libgcrypt20-dev natively, the static
# libgcrypt-mingw-w64-dev and libgpg-error-mingw-w64-dev for the Windows
# build (linked statically: no new DLL beside the exe). Defines Gcrypt::Gcrypt.
if(TARGET Gcrypt::Gcrypt)
  return()
endif()
find_path(GCRYPT_INCLUDE_DIR gcrypt.h REQUIRED)
if(WIN32)
  find_library(GCRYPT_LIBRARY NAMES libgcrypt.a REQUIRED)
  find_library(GPG_ERROR_LIBRARY NAMES libgpg-error.a REQUIRED)
else()
  find_library(GCRYPT_LIBRARY NAMES gcrypt REQUIRED)
  find_library(GPG_ERROR_LIBRARY NAMES gpg-error REQUIRED)
endif()
add_library(Gcrypt::Gcrypt INTERFACE IMPORTED)
target_include_directories(Gcrypt::Gcrypt INTERFACE ${GCRYPT_INCLUDE_DIR})
target_link_libraries(Gcrypt::Gcrypt INTERFACE ${GCRYPT_LIBRARY} ${GPG_ERROR_LIBRARY})
if(WIN32)
  # What the static libraries import from the system.
  target_link_libraries(Gcrypt::Gcrypt INTERFACE ws2_32 advapi32)
endif()
