// What the page says: a line in the bar, and a notice over the game that a
// tap, or a choice among its buttons, answers.
const notice = document.getElementById('notice');
const status = document.getElementById('status');

export function say(text) {
  status.textContent = text;
}

export function show(text, onTap) {
  notice.textContent = text;
  notice.classList.add('shown');
  notice.onclick = onTap ? () => {
    hide();
    onTap();
  } : null;
}

export function hide() {
  notice.classList.remove('shown');
}

// A notice that offers a choice: [label, onChoose] each, one button each.
export function ask(text, choices) {
  notice.textContent = text;
  const buttons = document.createElement('div');
  for (const [label, onChoose] of choices) {
    const button = document.createElement('button');
    button.textContent = label;
    button.onclick = event => {
      event.stopPropagation();
      hide();
      onChoose();
    };
    buttons.append(button);
  }
  notice.append(buttons);
  notice.onclick = null;
  notice.classList.add('shown');
}
