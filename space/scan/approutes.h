#pragma once
// The routes declared on the objects a project's files make from a web
// framework: a Flask, Quart or FastAPI app, an APIRouter or a Blueprint in
// Python; an Express, Hono, Elysia, Fastify, Polka or Koa app or router in
// JavaScript and TypeScript. A call on anything else (a client's
// `api.get("/users")`, a Map's `routes.get("/home")`) declares nothing.
// Where such an object is mounted under a prefix (`register_blueprint`,
// `include_router`, `use`, Hono's `route`), its routes take the prefix, the
// object followed through the project's own imports. Sources are read as
// their languages read them (pysource.h, jssource.h); nothing is parsed.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "space/scan/result.h"
#include "space/scan/routes.h"

namespace scan {

class FrameworkRoutes {
public:
    // Reads what each source makes, imports and mounts; the sources' texts
    // must outlive it.
    explicit FrameworkRoutes(std::span<const RouteSource> sources);
    ~FrameworkRoutes();
    FrameworkRoutes(const FrameworkRoutes&) = delete;
    FrameworkRoutes& operator=(const FrameworkRoutes&) = delete;

    // Appends the routes source `at` declares on framework objects, once
    // for each prefix its object is mounted at, in the order of the text.
    void routes_of(std::size_t at, std::vector<Route>& out) const;

private:
    struct Project;
    std::unique_ptr<Project> project_;
};

}  // namespace scan
