// What the page says: a line in the bar, and a notice over the game that a
// tap may answer.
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
