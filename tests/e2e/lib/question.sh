# The program's yes/no questions (the system's question box) are windows of
# their own: xdotool's name search does not see them, so they are looked up
# in the window tree by their title, question_title.
question="" question_title=""
find_question() {
  question=$(xwininfo -root -tree 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) \"$question_title\".*/\1/p" | head -n 1)
  [[ -n "$question" ]]
}
question_gone() { ! find_question; }
answer() {  # answer KEY: the key typed into the question window
  xdotool windowfocus --sync "$question" 2>/dev/null || xdotool windowfocus "$question"
  sleep 0.3
  xdotool key "$1"
}
