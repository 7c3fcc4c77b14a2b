#pragma once
// The stack catalogue of a new project's set-up: twelve fixed questions, each
// with its fixed choices, the conditions under which a choice is shown and
// recommended, and the rules that keep a list of answers complete and
// consistent. Constant data compiled into the program; pure computation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace git {

// One answered question of the set-up: its key ("framework") and the
// chosen choice keys in order (only "os" holds more than one).
struct AnswerEntry {
    std::string question;
    std::vector<std::string> keys;
    friend bool operator==(const AnswerEntry&, const AnswerEntry&) = default;
};
// At most one entry a question, in catalogue order once normalised.
using SetupAnswers = std::vector<AnswerEntry>;

// A small expression over the answers given so far. A choice's condition
// names only questions that come before the choice's own question.
struct ChoiceCondition {
    enum class Kind : std::uint8_t { Always, Never, Is, IsNot, AnyOf, AllOf };
    Kind kind = Kind::Always;
    std::string_view question;  // for Is and IsNot
    std::string_view choice;    // for Is and IsNot
    std::vector<ChoiceCondition> members;  // for AnyOf and AllOf
};

struct StackChoice {
    std::string_view key;  // unique within its question; what answers hold
    std::string_view technical_label;
    std::string_view plain_label;
    std::string_view short_name;  // may be empty
    std::string_view note;        // may be empty
    ChoiceCondition shown_when;
    ChoiceCondition recommended_when;
};

struct StackQuestion {
    std::size_t number = 0;  // its place in the catalogue
    std::string_view key;
    std::string_view technical_title;
    std::string_view plain_title;
    std::vector<StackChoice> choices;  // in catalogue order
    bool multiple = false;        // several choices together ("os" only)
    bool technical_only = false;  // asked only under "Customize", never offered to Help decide
};

inline constexpr std::size_t kStackQuestionCount = 12;

// The twelve questions in catalogue order.
const std::vector<StackQuestion>& stack_catalogue();
// The question with that key, or null.
const StackQuestion* stack_question(std::string_view key);
// The question's choice with that key, or null.
const StackChoice* stack_choice(const StackQuestion& question, std::string_view key);

// The question's title in the technical or the plain wording; the plain
// title of "os" asks about phones while the platform is mobile.
std::string_view question_title(const StackQuestion& question, bool plain, const SetupAnswers& answers);

bool condition_holds(const ChoiceCondition& condition, const SetupAnswers& answers);

// The choices offered while the answers stand, in catalogue order.
std::vector<const StackChoice*> shown_choices(const StackQuestion& question, const SetupAnswers& answers);
// The defaults among the shown choices: those recommended, else the first
// shown; one only for a question that is not multiple; none when nothing is shown.
std::vector<std::string> recommended_choices(const StackQuestion& question, const SetupAnswers& answers);
// Whether the question is put to the user: at least two shown choices, and
// only the platform while it is "not-sure".
bool question_is_asked(const StackQuestion& question, const SetupAnswers& answers);

// The answers rebuilt question by question: a question without a shown
// choice gets no entry; otherwise the chosen keys still shown, or the
// recommended ones when none is left.
SetupAnswers normalise_answers(const SetupAnswers& answers);
// Replaces the question's answer by the given keys that are its choices, in
// catalogue order (the first only for a question that is not multiple), then
// normalises.
SetupAnswers set_answer(const SetupAnswers& answers, std::string_view question, const std::vector<std::string>& keys);
// Removes the key from the question's answer when it is there, else adds it
// at the end; then as set_answer.
SetupAnswers toggle_choice(const SetupAnswers& answers, std::string_view question, std::string_view key);

// The answers a fresh set-up starts from: the normalised empty list, a
// Next.js web app on Node.
SetupAnswers default_setup_answers();

// The first chosen key of a question, or empty when it has no answer.
std::string_view first_answer(const SetupAnswers& answers, std::string_view question);
// Whether the question's answer holds the key.
bool answer_holds(const SetupAnswers& answers, std::string_view question, std::string_view key);

}  // namespace git
