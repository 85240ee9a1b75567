// What the page says: a line in the bar, and a notice over the game that a
// tap, Enter or Space, or a choice among its buttons, answers. Both are live
// regions, read out as they change.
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
  notice.tabIndex = onTap ? 0 : -1;
  if (onTap) {
    notice.setAttribute('role', 'button');
    notice.focus();
  } else {
    notice.removeAttribute('role');
  }
}

export function hide() {
  const focused = notice.contains(document.activeElement);
  notice.classList.remove('shown');
  notice.tabIndex = -1;
  if (focused) document.getElementById('screen').focus();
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
  notice.tabIndex = -1;
  notice.removeAttribute('role');
  notice.classList.add('shown');
  buttons.firstChild?.focus();
}

notice.addEventListener('keydown', event => {
  if ((event.key !== 'Enter' && event.key !== ' ') || !notice.onclick) return;
  event.preventDefault();
  notice.onclick();
});
