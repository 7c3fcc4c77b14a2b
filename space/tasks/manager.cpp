/*
 * Builds the text that puts a request to the Manager and turns the reply back into data.
 * manager_prompt joins fixed rules, the crew list and the request, and ends with the JSON shape
 * that read_manager_answer later looks for, so the keys named in the prompt and those read below
 * have to change together. Reading is lenient about single fields and jobs, but ends in NoAnswer
 * when neither answer text nor a usable job is left. The functions keep no state between calls;
 * crew order matters, because a job stores its agent as a position in crew.members.
 */
#include "space/tasks/manager.h"

#include "core/text.h"
#include "space/tasks/inplace.h"
#include "space/tasks/texts.h"

namespace tasks {

namespace {

// A null value or one that isn't an array gives an empty list, so callers can pass the result of
// get() straight in. Items that aren't strings are skipped and the rest keep their order.
std::vector<std::string> string_items(const core::Json* value) {
    std::vector<std::string> out;
    if (const core::JsonArray* items = value ? value->as_array() : nullptr)
        for (const core::Json& item : *items)
            if (const core::JsonText* text = item.as_string()) out.push_back(*text);
    return out;
}

// A whole number of 1 or more, written without sign or with "+".
std::optional<std::uint64_t> job_number(const core::Json& value) {
    // Works on the number's written text, so "2" is taken while "2.0", "2e0" and "-2" fail at the
    // first character that isn't a digit.
    std::optional<std::string_view> text = value.as_number_text();
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before multiplying, so n * 10 plus a digit of up to 9 can't wrap round. The bound
        // leaves room for a 9 whatever the digit is, so the last few values below UINT64_MAX are
        // refused too.
        if (n > (UINT64_MAX - 9) / 10) return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n == 0) return std::nullopt;
    return n;
}

// Ends with the heading of the team list, so manager_prompt has to add the members directly after
// it. The quoted key names are the ones plan_job_from_json reads.
constexpr std::string_view kPlanningRules =
    "How to plan:\n"
    "- Read the code first, so every job names the real files.\n"
    "- Split the work by who does it best: each job goes to one agent of the team below, by its job title. Small "
    "work is one job. You are not on the team: never give yourself a job.\n"
    "- The jobs run one after another, in your order, on one branch, so a later job sees the earlier ones' work. Put "
    "a job that others build on first.\n"
    "- Each job is a contract its agent can work from alone: what to do, the files to read first (\"read\"), where "
    "it may change files (\"touch\": folders or files relative to the project's root; keep each agent to its own "
    "part), the earlier jobs it builds on (\"after\", by their number from 1), and what done looks like, as a list "
    "of criteria that can each be checked (\"done_when\").\n"
    "- Write each job's \"prompt\" in Markdown: bulleted or numbered lists for steps, file paths, names and short "
    "commands in backticks, and commands or code of more than a line in fenced code blocks.\n"
    "- An agent that only reads can take review jobs only.\n"
    "- \"@\" and a name of the team in the request gives the work to that agent; \"@\" and a path mentions a file.\n"
    "- Kinds: \"feature\" (something new), \"change\" (change how existing code behaves), \"bug\" (find and fix a "
    "fault), \"review\" (read the code and report; changes nothing).\n"
    "\n"
    "The team:\n";

// Starts with a line break because it follows either "nothing else" or the "or" of the two-way
// choice.
constexpr std::string_view kPlanShape =
    "\n{\"plan\": {\"title\": \"short imperative title\", \"kind\": \"feature\", \"approach\": \"the plan in a "
    "sentence or two\", \"jobs\": [{\"title\": \"short imperative title\", \"agent\": \"agent's name\", \"prompt\": "
    "\"what to do, in full\", \"read\": [\"path\"], \"touch\": [\"path/\"], \"after\": [1], \"done_when\": [\"a "
    "criterion\", \"another\"]}]}}";

}  // namespace

std::string manager_prompt(std::string_view project_name, std::string_view request,
                           const std::vector<std::string>& attachments, const agents::Crew& crew, bool plan_only) {
    std::string out =
        "You are the Manager of a team of coding agents working on this project in tessaloo. You never write code or "
        "change a file yourself, and you never run commands: you read the code, then answer or plan. The team does "
        "the work.\n\n";
    if (std::string name = trim_text(project_name); !name.empty())
        out += "The project is called \"" + name +
               "\": that is its name. Call it so, even where its code (a page title, a package name) still names it "
               "otherwise; mention that other name only when it matters.\n\n";
    if (std::string own = trim_text(crew.manager.prompt); !own.empty()) out += "Your own instructions:\n" + own + "\n\n";
    // plan_only is tested twice, here and where the reply's shape is given; both must agree, or
    // the prompt would offer an answer that its instructions rule out.
    if (plan_only) {
        out += "The user wants the request below built, not answered: plan it.\n\n";
    } else {
        out += "First decide what the request below is:\n"
               "- A question that reading the code answers (how something works, where something is, why it behaves "
               "so): answer it, in Markdown, naming the files and lines you read. Nothing gets built.\n"
               "- Work (build, change, fix, review): plan it.\n\n";
    }
    out += kPlanningRules;
    // Names are written as the crew has them, since the reply is matched against them. A member
    // without title but with a scope gives, say, "- Coder (no job title; may change files, keeps
    // to src/)".
    for (const agents::CrewMember& member : crew.members) {
        std::string scope = trim_text(member.scope);
        out += "- " + member.name + " (" + (member.title.empty() ? std::string("no job title") : member.title) + "; " +
               (member.edit_access ? "may change files" : "reads only") + (scope.empty() ? "" : ", keeps to " + scope) +
               ")\n";
    }
    out += "\nThe request:\n" + trim_text(request) + "\n";
    if (!attachments.empty()) {
        out += "\nAttached to it (read each one; every job gets them too):\n";
        for (const std::string& path : attachments) out += "- " + path + "\n";
    }
    out += "\nAnswer with one JSON object and nothing else";
    if (!plan_only) out += ", either\n{\"answer\": \"your answer, in Markdown\"}\nor";
    out += kPlanShape;
    return out;
}

std::optional<Job> plan_job_from_json(const core::Json& value, const agents::Crew& crew) {
    // Stands in for a value that isn't an object: each lookup then finds nothing, and the title
    // and prompt check below rejects the job. It is static so the reference stays valid.
    static const core::Json empty = core::Json::object();
    const core::Json& object = value.is_object() ? value : empty;
    Job job;
    if (const core::Json* t = object.get("title"); t && t->as_string()) job.title = trim_text(*t->as_string());
    if (const core::Json* p = object.get("prompt"); p && p->as_string()) job.prompt = trim_text(*p->as_string());
    if (job.title.empty() && job.prompt.empty()) return std::nullopt;
    // Entries that aren't whole numbers from 1 are dropped one by one; [1, "x", 0, 2] becomes 1,
    // 2.
    if (const core::Json* after = object.get("after"); after && after->as_array())
        for (const core::Json& item : *after->as_array())
            if (auto n = job_number(item)) job.after.push_back(*n);
    if (const core::Json* agent = object.get("agent"); agent && agent->as_string()) {
        std::string_view name = *agent->as_string();
        while (!name.empty() && (name.front() == ' ' || name.front() == '@')) name.remove_prefix(1);
        // Leading spaces and "@" are gone by now and case is ignored, so "@Coder" matches a member
        // called "coder".
        const std::string wanted = core::ascii_lower(name);
        if (!wanted.empty()) {
            for (std::size_t i = 0; i < crew.members.size(); ++i)
                if (core::ascii_lower(crew.members[i].name) == wanted) {
                    // Counted from 1: the second member is stored as 2. The first match wins, and
                    // an unknown name leaves the field as Job sets it up.
                    job.agent = static_cast<std::uint32_t>(i + 1);
                    break;
                }
        }
    }
    // Paths come from the agent: only ones that stay inside the project.
    job.read = contained_paths(string_items(object.get("read")));
    job.touch = contained_paths(string_items(object.get("touch")));
    // Accepts one text or a list; ["builds", "tests pass"] becomes two lines in one string.
    if (const core::Json* done = object.get("done_when")) {
        if (const core::JsonText* text = done->as_string()) {
            job.done_when = trim_text(*text);
        } else if (done->as_array()) {
            std::string joined;
            for (const std::string& item : string_items(done)) {
                if (!joined.empty()) joined += "\n";
                joined += item;
            }
            job.done_when = joined;
        }
    }
    return job;
}

// Case and outer spaces don't matter, so " Bug Fix " is a Bug. A plan without a kind arrives here
// as empty text and becomes a Feature.
TaskKind plan_kind(std::string_view word) {
    const std::string kind = core::ascii_lower(trim_text(word));
    if (kind == "bug" || kind == "fix" || kind == "bugfix" || kind == "bug fix") return TaskKind::Bug;
    if (kind == "chore" || kind == "change" || kind == "refactor") return TaskKind::Change;
    if (kind == "review") return TaskKind::Review;
    return TaskKind::Feature;
}

// Takes everything from the first "{" to the last "}", so prose or a code fence around the object
// does no harm as long as it has no braces itself. A non-blank answer wins over a plan in the same
// object; a blank one falls through to the plan.
ManagerReading read_manager_answer(std::string_view text, const agents::Crew& crew) {
    const std::size_t open = text.find('{');
    if (open == std::string::npos) return NoAnswer{};
    const std::size_t close = text.rfind('}');
    // Catches text such as "} {", where the length passed to substr would otherwise wrap round.
    if (close == std::string::npos || close < open) return NoAnswer{};
    auto value = core::json_parse(text.substr(open, close - open + 1));
    if (!value) return NoAnswer{};
    if (const core::Json* answer = value->get("answer"); answer && answer->as_string()) {
        if (std::string trimmed = trim_text(*answer->as_string()); !trimmed.empty()) return ManagerAnswer{trimmed};
    }
    const core::Json* plan = value->get("plan");
    if (!plan || !plan->is_object()) return NoAnswer{};
    const core::Json* jobs = plan->get("jobs");
    if (!jobs || !jobs->as_array()) return NoAnswer{};
    Plan out;
    // An unusable job is left out without rejecting the others; the plan fails only if none
    // remains.
    for (const core::Json& item : *jobs->as_array())
        if (auto job = plan_job_from_json(item, crew)) out.jobs.push_back(std::move(*job));
    if (out.jobs.empty()) return NoAnswer{};
    // Gives empty text for a missing key or a value that isn't a string, so a plan is kept even
    // without title or approach.
    auto text_at = [&](std::string_view key) {
        const core::Json* v = plan->get(key);
        return v && v->as_string() ? trim_text(*v->as_string()) : std::string();
    };
    out.title = text_at("title");
    out.approach = text_at("approach");
    out.kind = plan_kind(text_at("kind"));
    return out;
}

}  // namespace tasks
