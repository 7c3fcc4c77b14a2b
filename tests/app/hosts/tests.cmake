# The key store browser's wiring runs against the real server the key store's tests start.
target_sources(app_hosts_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/space/redis/server_fixture.cpp)
