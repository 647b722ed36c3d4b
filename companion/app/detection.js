// Measures the browser for the test run's identity page: its identity, its
// screen and window sizes and a few capabilities, then posts the form.
(function () {
  'use strict';
  function set(id, value) {
    var e = document.getElementById(id);
    if (e) e.value = value;
  }
  var ua = navigator.userAgent || '';
  var name = /Edg\//.test(ua) ? 'Edge' : /Chrome\//.test(ua) ? 'Chrome' : /Firefox\//.test(ua) ? 'Firefox'
           : /Safari\//.test(ua) ? 'Safari' : 'Browser';
  var s = window.screen || {};
  set('identity', ua);
  set('resolution', 'screen-availWidth:' + (s.availWidth || 0) + ',screen-availHeight:' + (s.availHeight || 0) +
      ',screen-width:' + (s.width || 0) + ',screen-height:' + (s.height || 0) + ',screen-colorDepth:' +
      (s.colorDepth || 24) + ',window-width:' + (window.innerWidth || 0) + ',window-height:' + (window.innerHeight || 0));
  set('capabilities', 'name:"' + name + '",Javascript:"1",Cookies:"' + (navigator.cookieEnabled ? 1 : 0) + '"');
  var form = document.forms.FormNuvra || document.forms[0];
  if (!form) return;
  // A page file's post reaches the program with no body: the form goes as a page message.
  if (location.protocol === 'file:') location.href = 'kvmsg_' + new URLSearchParams(new FormData(form)).toString();
  else form.submit();
})();
