# System libraries of the Linux stand-ins. Each joins here as the first
# interface that needs it lands.
find_package(Threads REQUIRED)
target_link_libraries(plat PUBLIC Threads::Threads)
