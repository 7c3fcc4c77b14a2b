# The reader is compared with simdjson's DOM parser as well as RapidJSON.
find_package(simdjson REQUIRED)
target_link_libraries(${name} PRIVATE simdjson::simdjson)
