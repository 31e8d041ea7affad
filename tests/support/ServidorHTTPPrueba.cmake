# The loopback HTTP server of the web-client tests (cpp-httplib).
find_package(Threads REQUIRED)
if(NOT TARGET servidor_http_prueba)
  pkg_check_modules(CppHttplib REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(servidor_http_prueba INTERFACE)
  target_link_libraries(servidor_http_prueba INTERFACE PkgConfig::CppHttplib Threads::Threads)
endif()
