// The page talks to the game server only through its JSON routes; every text the server or
// other players send is set as text, never as markup.
(function () {
  var CLASSES = { guardiao: "Guardião", arcanista: "Arcanista", cacador: "Caçador",
                  berserker: "Berserker", sombra: "Sombra", clerigo: "Clérigo" };

  function el(id) { return document.getElementById(id); }

  function size(n) {
    if (!n) return "ainda não publicado";
    return (n / 1048576).toFixed(1).replace(".", ",") + " MB";
  }

  function status() {
    fetch("/api/status").then(function (r) { return r.json(); }).then(function (s) {
      el("st-online").textContent = s.online;
      el("st-accounts").textContent = s.accounts;
      el("st-version").textContent = s.version + " (protocolo " + s.protocol + ")";
      el("st-server").textContent = s.server || location.hostname;
      el("dl-windows").textContent = size(s.downloads && s.downloads.windows);
      el("dl-android").textContent = size(s.downloads && s.downloads.android);
    }).catch(function () {});
    fetch("/api/online").then(function (r) { return r.json(); }).then(function (o) {
      var list = el("online");
      list.textContent = "";
      if (!o.players || !o.players.length) {
        var li = document.createElement("li");
        li.className = "vazio";
        li.textContent = "Ninguém no mundo agora.";
        list.appendChild(li);
        return;
      }
      o.players.forEach(function (p) {
        var li = document.createElement("li");
        li.textContent = p.name + " · nível " + p.level + " · " + (CLASSES[p.cls] || p.cls);
        list.appendChild(li);
      });
    }).catch(function () {});
  }

  el("registro").addEventListener("submit", function (ev) {
    ev.preventDefault();
    var f = ev.target, msg = el("registro-msg");
    msg.className = "msg";
    msg.textContent = "Criando…";
    fetch("/api/register", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ conta: f.conta.value, senha: f.senha.value, email: f.email.value })
    }).then(function (r) { return r.json(); }).then(function (a) {
      msg.className = "msg " + (a.ok ? "ok" : "erro");
      msg.textContent = a.msg;
      if (a.ok) { f.senha.value = ""; status(); }
    }).catch(function () {
      msg.className = "msg erro";
      msg.textContent = "Não foi possível falar com o servidor.";
    });
  });

  status();
  setInterval(status, 15000);
})();
